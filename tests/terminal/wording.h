// The tool's console texts as a UTF-8 terminal must show them, line by line
// (without their line breaks).
#pragma once

#include <string>

namespace term::says {

inline const std::string kBanner = " VORNTAL WLK/MLK/DATファイル 分割ツール  Ver. 1.10";
inline const std::string kPathPrompt = "分割するファイルを .wlk/.mlk/.dat まで入力してください。";
inline const std::string kNotFound = "ファイルが見つかりません。";
inline const std::string kKindWlk = "wlk形式と判断されました。";
inline const std::string kSinglePrompt1 =
    "作成されるファイルが１つのため、ここで入力したものがそのままファイル名に";
inline const std::string kSinglePrompt2 =
    "なります。出力ファイル名を入力してください。（半角で８文字まで有効）";
inline const std::string kBasePrompt = "出力ファイル名を入力してください。（半角で５文字まで有効）";
inline const std::string kCaption = " 処理済ファイル数：";
inline const std::string kEnd = "処理は終了しました。";

inline std::string count_line(unsigned n) { return "ファイル数： " + std::to_string(n); }

// The progress line once n has been written over the start of its six
// leading spaces.
inline std::string progress(unsigned n) {
  std::string line = "   " + std::to_string(n);
  line.resize(6, ' ');
  return line + "個のファイルを処理しました。";
}

}  // namespace term::says

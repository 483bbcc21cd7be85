/*
 * Turns a command line into a plan for an archive, writes that plan out and answers with an exit
 * status. run parses the arguments into a Request, settles the archive kind from the base archive
 * or the output's name, pairs files with entries, opens the inputs and has the plan made before it
 * creates any output. A stage that fails reports one line and ends the run. Messages chooses the
 * language and hands text to the platform in pieces, so that file names and wording, which may
 * differ in encoding, stay told apart.
 */
#include "pack/pack_run.h"

#include <memory>
#include <optional>
#include <string_view>

#include "archive/kind.h"
#include "output/entries.h"
#include "output/naming.h"
#include "output/packing.h"
#include "text/path_terms.h"
#include "text/messages.h"
#include "text/pack_messages.h"

#ifndef WMDSPLIT_VERSION
#error "WMDSPLIT_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace wmd::pack {

namespace {

namespace words = text::pack;

// A value put into a message: a name as the system spells it, or a text
// of the messages' own (Shift JIS, numbers among them).
struct Arg {
  std::string bytes;
  // True unless said otherwise, so Arg{path} is a name; wording and numbers must come through
  // text_arg or number, or they would be reported as a name's bytes.
  bool is_name = true;
};

Arg text_arg(std::string s) { return {std::move(s), false}; }
Arg number(uint64_t n) { return text_arg(std::to_string(n)); }

// Keeps a reference to the platform, which must outlive it. The language is asked for once, so all
// the messages of a run agree.
class Messages {
 public:
  explicit Messages(Platform& sys) : sys_(sys), japanese_(sys.japanese_user()) {}

  // The wording in the user's language with {1}, {2}, ... filled in.
  std::string text(const words::Wording& w, const std::vector<Arg>& args = {}) const {
    // Joining the pieces loses their name flags, so this suits only arguments that are wording
    // themselves, as in format_text; paths belong in say.
    std::string out;
    for (const Piece& p : fill(w, args)) out += p.bytes;
    return out;
  }

  // "wmdpack: " and the wording, one line on standard error.
  void say(const words::Wording& w, const std::vector<Arg>& args,
           const std::optional<std::pair<uint32_t, std::string>>& entry = std::nullopt) {
    std::vector<Piece> line = {{"wmdpack: ", false}};
    for (Piece& p : fill(w, args)) line.push_back(std::move(p));
    if (entry) {
      // kForEntry takes the entry's number as {1} and the archive's name as {2}.
      for (Piece& p : fill(words::kForEntry, {number(entry->first), Arg{entry->second}}))
        line.push_back(std::move(p));
    }
    emit(line, false);
  }

  // Fills the complaint first, then splices its pieces in where the hint has {1}. The hint can't
  // go through fill, because an argument there is a single piece with one flag, while a complaint
  // may mix names and wording. Both languages' hints must contain {1}. The status is returned so
  // that callers can report and leave in one statement.
  int wrong_usage(const words::Wording& w, const std::vector<Arg>& args = {}) {
    std::vector<Piece> inner = fill(w, args);
    std::vector<Piece> line;
    const std::string_view hint = japanese_ ? words::kUsageHint.japanese : words::kUsageHint.english;
    const size_t mark = hint.find("{1}");
    line.push_back({std::string(hint.substr(0, mark)), false});
    for (Piece& p : inner) line.push_back(std::move(p));
    line.push_back({std::string(hint.substr(mark + 3)), false});
    emit(line, false);
    return kWrongUsage;
  }

  void usage() {
    std::string_view u = japanese_ ? words::kUsage.japanese : words::kUsage.english;
    u.remove_suffix(1);  // the line's end comes with the report
    emit({{std::string(u), false}}, true);
  }

 private:
  struct Piece {
    std::string bytes;
    bool is_name;
  };

  // Cuts the wording at its placeholders, keeping each argument a piece of its own. "{1}: {2}"
  // with a and b gives "", a, ": ", b, "". Arguments are never scanned, so a file called "{2}.wav"
  // comes out as it is.
  std::vector<Piece> fill(const words::Wording& w, const std::vector<Arg>& args) const {
    const std::string_view t = japanese_ ? w.japanese : w.english;
    std::vector<Piece> pieces;
    size_t from = 0;
    for (size_t at = t.find('{'); at != std::string_view::npos; at = t.find('{', at + 1)) {
      const size_t close = t.find('}', at);
      // Anything but one digit from 1 to 9 between braces is ordinary text: from stays where it
      // was, so the next piece cut takes the brace along.
      if (close == std::string_view::npos || close != at + 2 || t[at + 1] < '1' || t[at + 1] > '9')
        continue;
      const size_t which = static_cast<size_t>(t[at + 1] - '1');
      pieces.push_back({std::string(t.substr(from, at - from)), false});
      // A placeholder without an argument disappears, since from moves past it either way.
      if (which < args.size()) pieces.push_back({args[which].bytes, args[which].is_name});
      from = close + 1;
      at = close;
    }
    pieces.push_back({std::string(t.substr(from)), false});
    return pieces;
  }

  // The class's one way to the platform's report; each piece's flag goes along, so that the
  // platform can tell a name from wording.
  void emit(const std::vector<Piece>& line, bool standard_output) {
    std::vector<Platform::MessagePiece> out;
    for (const Piece& p : line) out.push_back({p.bytes, p.is_name});
    sys_.report(out, standard_output);
  }

  Platform& sys_;
  bool japanese_;
};

// What the command line asks for.
struct Request {
  // Whether this is set decides the whole run: a changed copy of an existing archive, or a new
  // one.
  std::optional<std::string> base;
  // parse insists on it, so run may dereference it once parse has let the run go on.
  std::optional<std::string> out;
  bool signed_layout = false;
  bool take_format = false;
  // Each FILE, with the entry it names when given as N=FILE.
  struct File {
    std::string path;
    std::optional<uint32_t> index;
  };
  std::vector<File> files;
};

// "12=BGM.wav": entry 12; a name that doesn't start with digits and '=' is
// a file's ("./12=x.wav" names such a file).
std::optional<Request::File> numbered(const std::string& arg) {
  const size_t eq = arg.find('=');
  // With at most five digits n stays within 99999 and can't overflow; "100000=x.wav" is taken as a
  // plain file name. Whether the entry exists is not asked here.
  if (eq == std::string::npos || eq == 0 || eq > 5) return std::nullopt;
  uint32_t n = 0;
  for (size_t i = 0; i < eq; ++i) {
    if (arg[i] < '0' || arg[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<uint32_t>(arg[i] - '0');
  }
  // Only the first '=' splits: "3=a=b.wav" is entry 3 from "a=b.wav".
  return Request::File{arg.substr(eq + 1), n};
}

// Folds A to Z alone, whatever the locale; every other byte must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry whose file wmdsplit names so, in any case.
std::optional<uint32_t> entry_named(const ArchiveContents& base, std::string_view base_name_text,
                                    std::string_view file_name) {
  // The lowest index wins if two entries' names are alike. base.dir must be set, which is why run
  // calls this only after contents_failure has found nothing.
  for (uint32_t i = 0; i < base.dir->entry_count; ++i)
    if (same_ignoring_case(entry_file_name(base, base_name_text, i), file_name)) return i;
  return std::nullopt;
}

// The channel words are made first and then go in as the third argument, marked as wording. One
// and two channels have words of their own; 6 is put as a number into kChannels.
std::string format_text(const Messages& m, uint16_t channels, uint16_t bits, uint32_t rate) {
  const std::string ch = channels == 1   ? m.text(words::kMono)
                         : channels == 2 ? m.text(words::kStereo)
                                         : m.text(words::kChannels, {number(channels)});
  return m.text(words::kFormatText, {number(rate), number(bits), text_arg(ch)});
}

std::string hex16(uint16_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  // Highest digit first, zeros kept: for 0x01AF the shifts 12, 8, 4 and 0 give 0, 1, A and F.
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 0xF];
  return s;
}

// One line for a refusal of the planning.
void explain(Messages& m, const PackRefusal& r, const std::vector<std::string>& names,
             const std::string& archive, const std::string& out, bool changed_copy,
             uint32_t entry_count, const ArchiveKind& kind) {
  // r.input counts in names, which run fills in the same order as the opened files; an input
  // outside it means the refusal concerns no single file, and the output is named instead.
  const std::string& file = r.input < names.size() ? names[r.input] : out;
  // Ties a complaint to its entry: in the base archive for a changed copy, in the output for a new
  // one.
  const auto entry = std::make_optional(std::make_pair(r.index, changed_copy ? archive : out));
  const WaveFacts& w = r.wave;
  switch (r.problem) {
    case PackProblem::none:
      return;
    case PackProblem::not_midi:
      return m.say(words::kNotMidi, {Arg{file}}, entry);
    case PackProblem::not_wave:
      switch (w.problem) {
        case WaveProblem::cut_short:
          // Exactly four bytes are taken, so the chunk's name needs no terminator; without a name
          // it is "data".
          return m.say(words::kWaveCutShort,
                       {Arg{file}, text_arg(std::string(w.chunk ? w.chunk : "data", 4))}, entry);
        case WaveProblem::no_fmt: return m.say(words::kNoFmt, {Arg{file}}, entry);
        case WaveProblem::fmt_too_short: return m.say(words::kFmtTooShort, {Arg{file}}, entry);
        case WaveProblem::no_data: return m.say(words::kNoData, {Arg{file}}, entry);
        case WaveProblem::block_align:
          return m.say(words::kBlockAlign,
                       {Arg{file}, number(w.block_align), number(w.channels), number(w.bits)},
                       entry);
        case WaveProblem::float_samples: return m.say(words::kFloatSamples, {Arg{file}}, entry);
        case WaveProblem::compressed:
          return m.say(words::kCompressed, {Arg{file}, text_arg(hex16(w.format_tag))}, entry);
        default: return m.say(words::kNotWave, {Arg{file}}, entry);
      }
    case PackProblem::format_mismatch: {
      const std::string theirs = format_text(m, w.channels, w.bits, w.rate);
      // A new archive has no earlier entry whose format could be quoted, so this message gives the
      // file's format alone.
      if (!changed_copy) return m.say(words::kDatFormat, {Arg{file}, text_arg(theirs)}, entry);
      const std::string ours =
          format_text(m, r.entry.channels, r.entry.bits, r.entry.sample_rate);
      // No entry suffix here: the message already carries the index and the archive.
      return m.say(words::kFormatMismatch,
                   {Arg{file}, text_arg(theirs), number(r.index), Arg{archive}, text_arg(ours)});
    }
    case PackProblem::cannot_hold:
      return m.say(words::kWlkCannotHold,
                   {Arg{file}, text_arg(format_text(m, w.channels, w.bits, w.rate))}, entry);
    case PackProblem::no_such_entry:
      return m.say(words::kEntryBeyond,
                   {Arg{file}, number(r.index), Arg{archive}, number(entry_count)});
    // Both files come from names, and r.other has no fallback, so the planner must set it to a
    // valid input with this problem.
    case PackProblem::two_files:
      return m.say(words::kTwoFiles,
                   {Arg{names[r.other]}, Arg{file}, number(r.index), Arg{archive}});
    case PackProblem::too_many:
    {
      std::string kind_name = kind.name;
      // Right for lower-case letters only, which is all that the kinds' names contain: "wlk"
      // becomes "WLK".
      for (char& c : kind_name) c = static_cast<char>(c - 'a' + 'A');
      return m.say(words::kTooMany,
                   {Arg{out}, number(names.size()), text_arg(kind_name), number(r.limit)});
    }
    case PackProblem::too_large:
      return m.say(words::kTooLarge, {Arg{out}});
  }
}

// Fills req and returns kPacked for a usable command line, or reports the mistake and returns
// kWrongUsage. Help and version also return kPacked, so done is what tells run that nothing is
// left to do.
int parse(const std::vector<std::string>& args, Messages& m, Request& req, bool* done,
          Platform& sys) {
  *done = false;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_end && (a == "--help" || a == "-h")) {
      m.usage();
      *done = true;
      return kPacked;
    }
    if (!options_end && a == "--version") {
      const std::string version = "wmdpack " WMDSPLIT_VERSION "\n" + std::string(text::kLicence);
      sys.report({{std::string_view(version).substr(0, version.size() - 1), false}}, true);
      *done = true;
      return kPacked;
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a lone "-" count as files, and testing for empty first keeps a[0]
    // valid. N=FILE is split after "--" too.
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      if (std::optional<Request::File> n = numbered(a))
        req.files.push_back(*n);
      else
        req.files.push_back({a, std::nullopt});
      continue;
    }
    if (a == "--") {
      options_end = true;
    } else if (a == "--base" || a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) return m.wrong_usage(words::kMissingValue, {Arg{a}});
      // -o and --output share a slot, so giving one of each is refused as a repeat.
      std::optional<std::string>& slot = a == "--base" ? req.base : req.out;
      if (slot) return m.wrong_usage(words::kTwice, {Arg{a}});
      // The next argument is the value whatever it looks like: "-o --signed" names the output
      // "--signed" and leaves signed_layout unset.
      slot = args[++i];
    } else if (a == "--signed") {
      req.signed_layout = true;
    } else if (a == "--take-format") {
      req.take_format = true;
    } else {
      return m.wrong_usage(words::kUnknownOption, {Arg{a}});
    }
  }
  // These checks wait until every argument is read, so the order of options and files doesn't
  // matter.
  if (!req.out) return m.wrong_usage(words::kNoOut);
  if (!req.base) {
    if (req.files.empty()) return m.wrong_usage(words::kNoFiles);
    // Without a base, run uses only the paths, so a number would be silently lost. The message
    // rebuilds the argument from its parts: "007=a.wav" is shown as "7=a.wav".
    for (const Request::File& f : req.files)
      if (f.index)
        return m.wrong_usage(words::kNumberedNeedsBase,
                             {Arg{std::to_string(*f.index) + "=" + f.path}});
  } else if (req.signed_layout) {
    // Only the presence of a base is judged here; run asks whether a new archive's kind offers a
    // choice of layouts, once it knows the kind.
    return m.wrong_usage(words::kSignedOnlyNewWlk);
  }
  return kPacked;
}

// Writes the plan to a temporary file beside out and renames it into place;
// the files read are closed first, so that out may name one of them.
int write_out(Platform& sys, Messages& m, const std::string& out, const PackPlan& plan,
              std::unique_ptr<ArchiveFile> base, std::vector<std::unique_ptr<ArchiveFile>> inputs) {
  std::string temporary;
  std::unique_ptr<OutputFile> file = sys.create_temporary(out, &temporary);
  if (!file) {
    m.say(words::kCannotWrite, {Arg{out}});
    return kRefused;
  }
  // In the order of inputs, the same order the plan was made from.
  std::vector<ArchiveFile*> views;
  for (const auto& f : inputs) views.push_back(f.get());
  const bool written = write_plan(plan, base.get(), views, sys.range_copy(), *file);
  // For a new archive base is null already and this does nothing. Once inputs is cleared, the
  // pointers in views dangle and must not be used.
  base.reset();
  inputs.clear();
  if (!written) {
    // Closed before it is removed, since some systems won't delete an open file. The result
    // doesn't matter, as the write has already failed.
    static_cast<void>(file->close());
    sys.remove_file(temporary);
    m.say(words::kCannotWrite, {Arg{out}});
    return kRefused;
  }
  // Ownership of the file, not yet closed, passes to the platform here, so file must not be used
  // afterwards.
  if (!sys.commit_temporary(std::move(file), temporary, out)) {
    m.say(words::kCannotWrite, {Arg{out}});
    return kRefused;
  }
  return kPacked;
}

}  // namespace

int run(const std::vector<std::string>& args, Platform& sys) {
  Messages m(sys);
  Request req;
  bool done = false;
  const int status = parse(args, m, req, &done, sys);
  if (done || status != kPacked) return status;
  const std::string& out = *req.out;
  const PathRules rules = sys.path_rules();

  ArchiveContents base;
  std::unique_ptr<ArchiveFile> base_file;
  const ArchiveKind* kind = nullptr;
  if (req.base) {
    base_file = sys.open_archive(*req.base);
    if (!base_file) {
      m.say(words::kCannotRead, {Arg{*req.base}});
      return kRefused;
    }
    read_contents(*base_file, *req.base, base);
    // read_contents returns nothing to test; its outcome is in base, and base.kind and base.dir
    // may be used only after this check.
    if (contents_failure(base) != nullptr) {
      m.say(words::kBaseRefused, {Arg{*req.base}});
      return kRefused;
    }
    kind = base.kind;
  } else {
    // With no base to read, the output's name decides: "MUSIC.DAT" has D third from its end.
    kind = kind_of_name(out);
    if (kind == nullptr) {
      m.say(words::kUnknownKind, {Arg{out}});
      return kRefused;
    }
    // Only WLK has more than one layout, so the option is refused for MLK and DAT.
    if (req.signed_layout && kind->layouts.size() < 2) return m.wrong_usage(words::kSignedOnlyNewWlk);
  }
  // Asked before any input is opened, so that a directory gets its own message rather than a
  // failed write later.
  if (sys.is_directory(out)) {
    m.say(words::kIsDirectory, {Arg{out}});
    return kRefused;
  }

  // A replacement pairs an entry's index with a position in names; names, inputs and views must
  // stay in step, since refusals refer to files by that position.
  std::vector<Replacement> replacements;
  std::vector<std::string> names;
  if (req.base) {
    const std::string base_text = base_name(*req.base, base.dir->entry_count, rules);
    if (req.files.empty()) {
      // Every file lying beside the archive under an entry's name.
      const std::string_view leaf = file_name_part(*req.base, rules);
      // The separator stays on dir, so dir + name is a usable path: "MUSIC/BGM.WLK" less the 7
      // bytes of its leaf is "MUSIC/". For a bare name dir is empty.
      const std::string dir = req.base->substr(0, req.base->size() - leaf.size());
      for (const std::string& name : sys.directory_names(dir))
        if (entry_named(base, base_text, name)) req.files.push_back({dir + name, std::nullopt});
      // Files found this way carry no index; the loop below derives it from their names, as for
      // files given without a number.
      if (req.files.empty()) {
        m.say(words::kNothingBeside, {Arg{*req.base}});
        return kRefused;
      }
    }
    for (const Request::File& f : req.files) {
      std::optional<uint32_t> index = f.index;
      // A number given outright wins, and then the file may have any name.
      if (!index) index = entry_named(base, base_text, file_name_part(f.path, rules));
      if (!index) {
        m.say(words::kNotAnEntryName, {Arg{f.path}, Arg{*req.base}});
        return kRefused;
      }
      // Neither the range of a given number nor two files for one entry is checked here; explain
      // has messages for both as refusals of the planning.
      replacements.push_back({*index, names.size()});
      names.push_back(f.path);
    }
  } else {
    for (const Request::File& f : req.files) names.push_back(f.path);
  }

  // inputs owns the files and views lends them to the planner. All are opened before planning, so
  // one that can't be read ends the run with the output untouched.
  std::vector<std::unique_ptr<ArchiveFile>> inputs;
  std::vector<ArchiveFile*> views;
  for (const std::string& name : names) {
    inputs.push_back(sys.open_archive(name));
    if (!inputs.back()) {
      m.say(words::kCannotRead, {Arg{name}});
      return kRefused;
    }
    views.push_back(inputs.back().get());
  }

  PackOptions options;
  options.take_format = req.take_format;
  options.signed_layout = req.signed_layout;
  PackPlan plan;
  const PackRefusal refusal =
      req.base ? plan_changed_copy(base, *base_file, replacements, views, options, plan)
               : plan_new_archive(*kind, views, options, plan);
  if (refusal) {
    explain(m, refusal, names, req.base.value_or(""), out, req.base.has_value(),
            base.dir->entry_count, *kind);
    return kRefused;
  }
  // The owners are handed over because write_out must close the files before the rename; views is
  // of no use after this.
  return write_out(sys, m, out, plan, std::move(base_file), std::move(inputs));
}

}  // namespace wmd::pack

#include "platform/console-dos.h"
#include "platform/copy-dos.h"
#include "platform/files-dos.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"

namespace wmd {

namespace {

// Where DOS has no room for a segment of its own, the copy block is as
// large as the data segment leaves room for beside the directory tables,
// the output's buffer and the stack.
constexpr size_t kCopyBlock = 20 * 1024;

class DosPlatform : public Platform {
 public:
  DosPlatform() { interrupt::install_critical_error_handler(); }

  Console& console() override { return console_; }

  // A backslash separates as well as '/', and a letter and a colon name a
  // drive.
  PathRules path_rules() const override { return {true, true}; }

  // The path buffer of the tool as it always was on DOS.
  size_t path_max() const override { return 99; }

  // As with DOS's own commands.
  bool slash_help() const override { return true; }

  // COUNTRY=081 in CONFIG.SYS: the country DOS reports (int 21h, 38h).
  bool japanese_user() const override { return dos::country() == kJapan; }

  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override {
    // A directory is no archive, though some systems let it be opened.
    const int attributes = dos::attributes(path.c_str());
    if (attributes < 0 || (attributes & dos::kDirectoryAttribute) != 0) return nullptr;
    char canonical[128];
    if (!dos::true_name(path.c_str(), canonical)) return nullptr;
    const int handle = dos::open_read(path.c_str());
    if (handle < 0) return nullptr;
    return std::make_unique<DosArchiveFile>(handle, canonical);
  }

  std::unique_ptr<OutputFile> create_output(const std::string& name) override {
    return create_watched<DosFiles>(name, kDosOutputBuffer);
  }

  void remove_file(const std::string& name) override { remove_watched<DosFiles>(name); }

  void change_directory(const std::string& dir) override {
    if (!dos::change_directory(dir.c_str())) {
      // Not examined: the output then goes to whatever directory is current.
    }
  }

  void select_drive(unsigned char letter) override {
    dos::select_drive(static_cast<unsigned>(letter - 'A'));
  }

  RangeCopy& range_copy() override { return copy_; }

 private:
  // The country code of Japan, as the telephone's: decimal 81.
  static constexpr unsigned kJapan = 81;

  DosConsole console_;
  DosCopy copy_{kCopyBlock};
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<DosPlatform>(); }

}  // namespace wmd

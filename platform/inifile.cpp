/*
 * Implements IniFile on a text held as lines: Load splits the file into lines that each remember
 * whether they ended in CR LF, plus flags for a byte order mark and a final line end, and
 * IniFileText joins them back byte for byte. Reads go through Text, which returns the batch's text
 * or loads the file again into an optional the caller owns, and then through Lookup, which finds
 * the first matching section and key. Writes go through Modify, which applies a change lambda
 * either to the batch's text or to freshly loaded text; in the second case Store writes the whole
 * file only when the lambda reports a change. The only state shared between calls is batch_, which
 * BeginBatch sets and CommitBatch or AbandonBatch clears.
 */
#include "platform/inifile.h"

#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/paths.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

namespace calidarix {
namespace fs = std::filesystem;

namespace inifile_detail {

// The file as lines, each remembering its own line end, so untouched lines are written back as read.
struct Line {
  std::string text;
  // True only for a line that ended in "\r\n"; a last line with no line end never has it.
  bool crlf = false;
};

struct IniText {
  std::vector<Line> lines;
  bool bom = false;
  bool finalLineEnd = true; // whether the last line ends with a line end
  bool crlfStyle = false;   // the line end that new lines get: that of the file's first line
};

} // namespace inifile_detail

// changed is ORed over every change in the batch, so CommitBatch writes nothing when no write or
// delete changed the text.
struct IniFile::Batch {
  inifile_detail::IniText text;
  bool changed = false;
};

namespace {

using inifile_detail::IniText;
using inifile_detail::Line;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  // '\r' counts as blank, so a CR that Load left in a line never becomes part of a key or value.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && blank(s.back()))
    s.remove_suffix(1);
  return s;
}

// nullopt when the file exists but cannot be read; a missing file is an empty text.
std::optional<IniText> Load(const fs::path &file) {
  IniText text;
  std::error_code error;
  // When exists fails, error is set and the result is nullopt; a file that is simply absent gives
  // an empty text, so the first write creates it.
  if (!fs::exists(file, error))
    return error ? std::nullopt : std::optional<IniText>(text);
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  // The file is read whole in binary mode, so the CR before each LF reaches the splitter
  // unchanged.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;

  std::string_view rest = content;
  if (rest.substr(0, kBom.size()) == kBom) {
    text.bom = true;
    rest.remove_prefix(kBom.size());
  }
  bool first = true;
  while (!rest.empty()) {
    // Example: "a\r\nb" finds '\n' at 2, so the piece "a\r" becomes line "a" with crlf set; then
    // "b" has no '\n', becomes the last line, and finalLineEnd turns false.
    const std::size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    Line line;
    // A '\r' only ends a line when '\n' follows; a trailing '\r' on an unterminated last line
    // stays in its text.
    if (end != std::string_view::npos && !piece.empty() && piece.back() == '\r') {
      line.crlf = true;
      piece.remove_suffix(1);
    }
    line.text = std::string(piece);
    // crlfStyle comes from the first line only when that line is terminated; a one-line file with
    // no line end keeps LF.
    if (first && end != std::string_view::npos)
      text.crlfStyle = line.crlf;
    first = false;
    text.lines.push_back(std::move(line));
    if (end == std::string_view::npos) {
      text.finalLineEnd = false;
      break;
    }
    // Content that ends in '\n' leaves rest empty here, so no empty trailing line is added and
    // finalLineEnd stays true.
    rest.remove_prefix(end + 1);
  }
  return text;
}

std::string IniFileText(const IniText &text) {
  std::string out;
  if (text.bom)
    out += kBom;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    out += text.lines[i].text;
    // The last line gets its line end only when finalLineEnd is set, which reproduces a file that
    // had no final line end.
    if (i + 1 < text.lines.size() || text.finalLineEnd)
      out += text.lines[i].crlf ? "\r\n" : "\n";
  }
  return out;
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[')
    return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos)
    return std::nullopt;
  // Text after ']' is ignored: "[ Ports ] ;x" gives "Ports".
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // A line starting with '[' is never a key, even when it lacks ']' and so is no section header;
  // ValidKey refuses a leading '[' to match.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
    return std::nullopt;
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos)
    return std::nullopt;
  const std::string_view key = Trim(trimmed.substr(0, equals));
  if (key.empty())
    return std::nullopt;
  return KeyLine{key, Trim(trimmed.substr(equals + 1))};
}

std::string_view WithoutQuotes(std::string_view value) {
  // Only one matching pair of quotes is removed: "'x\"" stays as it is, and "\"\"" becomes empty.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Lines [header, end) of the first section of that name.
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionRange> FindSection(const IniText &text, std::string_view section, std::size_t from = 0) {
  for (std::size_t i = from; i < text.lines.size(); ++i) {
    const auto name = SectionName(text.lines[i].text);
    if (!name || !NamesEqualIgnoringCase(*name, Trim(section)))
      continue;
    std::size_t end = i + 1;
    // A section runs up to the next header of any name; lines before the first header belong to no
    // section.
    while (end < text.lines.size() && !SectionName(text.lines[end].text))
      ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText &text, const SectionRange &range, std::string_view key) {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto parsed = ParseKeyLine(text.lines[i].text);
    if (parsed && NamesEqualIgnoringCase(parsed->key, Trim(key)))
      return i;
  }
  return std::nullopt;
}

std::optional<std::string> Lookup(const IniText *text, std::string_view section, std::string_view key) {
  // An unreadable file (null text) reads like a missing key, so callers get their defaults.
  if (!text)
    return std::nullopt;
  const auto range = FindSection(*text, section);
  if (!range)
    return std::nullopt;
  const auto index = FindKey(*text, *range, key);
  if (!index)
    return std::nullopt;
  // Re-parsing this line cannot fail, because FindKey matched it.
  return std::string(WithoutQuotes(ParseKeyLine(text->lines[*index].text)->value));
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool ValidSection(std::string_view section) {
  section = Trim(section);
  return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
  key = Trim(key);
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         key.front() != ';' && key.front() != '[';
}

bool Store(const fs::path &file, const IniText &text) {
  std::error_code error;
  // The error from create_directories is not checked here; the result comes from the write alone.
  if (file.has_parent_path())
    fs::create_directories(file.parent_path(), error);
  return WriteFileAtomically(file, IniFileText(text));
}

Line NewLine(const IniText &text, std::string content) {
  return Line{std::move(content), text.crlfStyle};
}

// Inserts a line at `at`; a line that becomes the last one of the file gets a line end.
void InsertLine(IniText &text, std::size_t at, Line line) {
  // Appending after an unterminated last line first gives that line the file's line end: "a=1"
  // plus "b=2" becomes "a=1\nb=2\n".
  if (at == text.lines.size() && !text.lines.empty() && !text.finalLineEnd) {
    text.lines.back().crlf = text.crlfStyle;
    text.finalLineEnd = true;
  }
  // The first line put into an empty text ends with a line end.
  if (text.lines.empty())
    text.finalLineEnd = true;
  text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

} // namespace

IniFile::IniFile(fs::path file) : file_(std::move(file)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  std::optional<IniText> loaded;
  auto value = Lookup(Text(loaded), section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  std::optional<IniText> loaded;
  const auto value = Lookup(Text(loaded), section, key);
  if (!value)
    return defaultValue;
  const auto parsed = ParseInteger(*value);
  if (!parsed)
    return defaultValue;
  // Values inside the int32 range are returned as parsed; "$FFFFFFFF" parses to 4294967295, falls
  // outside it, and is handled below.
  if (*parsed >= std::numeric_limits<std::int32_t>::min() &&
      *parsed <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(*parsed);
  // Hexadecimal text names a bit pattern: "$FFFFFFFF" is -1, as the Windows runtime reads it.
  const std::string_view digits = Trim(*value);
  const bool hex = digits.starts_with('$') || digits.starts_with("0x") || digits.starts_with("0X");
  // A hexadecimal value up to 0xFFFFFFFF wraps through uint32, so "$FFFFFFFF" gives -1; decimal
  // "4294967295" gives the default.
  if (hex && *parsed > 0 && *parsed <= 0xFFFFFFFFLL)
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*parsed));
  return defaultValue;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  std::optional<IniText> loaded;
  const auto value = Lookup(Text(loaded), section, key);
  if (!value)
    return defaultValue;
  // Only '.' is accepted as the decimal separator, whatever the locale.
  return ParseFloat(*value, '.').value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // The default maps to 1 or 0, so a missing or invalid value returns defaultValue itself; "2"
  // reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  // A section that holds only comments or blank lines counts as absent.
  return !ReadSection(section).empty();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::optional<IniText> loaded;
  return Lookup(Text(loaded), section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  for (auto &entry : ReadSectionValues(section))
    keys.push_back(std::move(entry.first));
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  std::optional<IniText> loaded;
  const IniText *text = Text(loaded);
  if (!text)
    return entries;
  const auto range = FindSection(*text, section);
  if (!range)
    return entries;
  for (std::size_t i = range->header + 1; i < range->end; ++i)
    if (const auto parsed = ParseKeyLine(text->lines[i].text))
      entries.emplace_back(std::string(parsed->key), std::string(WithoutQuotes(parsed->value)));
  return entries;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Validation comes before Modify, so a refused write neither loads nor touches the file.
  if (!ValidSection(section) || !ValidKey(key) || HasLineBreak(value))
    return false;
  return Modify([&](IniText &text) {
    const auto range = FindSection(text, section);
    if (!range) {
      // The key is stored trimmed and the value as given, unquoted; blanks at either end of the
      // value are lost when it is read back.
      InsertLine(text, text.lines.size(), NewLine(text, "[" + std::string(Trim(section)) + "]"));
      InsertLine(text, text.lines.size(), NewLine(text, std::string(Trim(key)) + "=" + std::string(value)));
      return true;
    }
    if (const auto index = FindKey(text, *range, key)) {
      // Keep the stored spelling of the key, replace the value.
      const std::string stored(ParseKeyLine(text.lines[*index].text)->key);
      // The whole line is rewritten as stored key, "=", value, which drops any spacing around '=';
      // later duplicates of the key stay.
      text.lines[*index].text = stored + "=" + std::string(value);
      return true;
    }
    // Example: for "[S]", "a=1", "", "[T]", the range ends at "[T]", and at moves back over the
    // blank line, so the new key follows "a=1" and the blank line stays before "[T]".
    std::size_t at = range->end;
    while (at > range->header + 1 && Trim(text.lines[at - 1].text).empty())
      --at;
    InsertLine(text, at, NewLine(text, std::string(Trim(key)) + "=" + std::string(value)));
    return true;
  });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  // "INF" or "NAN" in a file would read back as the key's default: the value stored before stays.
  if (!std::isfinite(value))
    return false;
  return WriteString(section, key, FloatToText(value, '.'));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  return Modify([&](IniText &text) {
    const auto range = FindSection(text, section);
    if (!range)
      return false;
    bool changed = false;
    // The loop walks backward so that erasing a line does not shift the lines still to visit;
    // every duplicate of the key goes.
    for (std::size_t i = range->end; i-- > range->header + 1;) {
      const auto parsed = ParseKeyLine(text.lines[i].text);
      if (parsed && NamesEqualIgnoringCase(parsed->key, Trim(key))) {
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      }
    }
    // False when nothing matched; Modify takes that as no change and returns true without writing.
    return changed;
  });
}

bool IniFile::EraseSection(std::string_view section) {
  return Modify([&](IniText &text) {
    bool changed = false;
    // Each pass searches again from the top after an erase, until no section of that name is left.
    while (const auto range = FindSection(text, section)) {
      text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                       text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
      changed = true;
    }
    return changed;
  });
}

IniFile::~IniFile() = default;

// batch_ is not copied, so the copy reads the file from disk.
IniFile::IniFile(const IniFile &other) : file_(other.file_) {}

IniFile &IniFile::operator=(const IniFile &other) {
  if (this != &other) {
    file_ = other.file_;
    // Assigning drops this object's open batch without writing it.
    batch_.reset();
  }
  return *this;
}

const IniText *IniFile::Text(std::optional<IniText> &loaded) const {
  if (batch_)
    return &batch_->text;
  // Outside a batch every read loads the file again.
  loaded = Load(file_);
  return loaded ? &*loaded : nullptr;
}

// `change` returns whether it changed the text; a change that is not needed writes nothing.
template <typename Change> bool IniFile::Modify(Change &&change) {
  if (batch_) {
    // change runs before the OR, so it is applied even when the batch already counts as changed;
    // inside a batch Modify always returns true.
    batch_->changed = change(batch_->text) || batch_->changed;
    return true;
  }
  auto text = Load(file_);
  if (!text)
    return false; // an unreadable file must not be replaced by one that lacks its content
  // A change that reports false writes nothing, and the call still succeeds.
  return !change(*text) || Store(file_, *text);
}

bool IniFile::BeginBatch() {
  if (batch_)
    return false;
  auto text = Load(file_);
  if (!text)
    return false;
  // The batch is created only after the file loaded, so a failed BeginBatch leaves no batch.
  batch_ = std::make_unique<Batch>();
  batch_->text = std::move(*text);
  return true;
}

bool IniFile::CommitBatch() {
  if (!batch_)
    return false;
  // The batch is moved out first, so it ends even when Store fails.
  const std::unique_ptr<Batch> batch = std::move(batch_);
  return !batch->changed || Store(file_, batch->text);
}

void IniFile::AbandonBatch() {
  batch_.reset();
}

fs::path ProgramIniPath() {
  const fs::path beside = ProgramDir() / "Calidarix.ini";
  std::error_code error;
  // An error from is_regular_file counts as "not there", and the configuration folder is used.
  if (fs::is_regular_file(beside, error))
    return beside;
  return ConfigDir() / "Calidarix.ini";
}

} // namespace calidarix

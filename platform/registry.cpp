/*
 * Keeps a registry-like tree of keys and values in one text file, read and written through
 * Registry. Load reads and parses the file into a Snapshot cached by the file's identity and
 * reuses the cache while that identity is unchanged. Modify takes an exclusive flock on a sibling
 * ".lock" file, reloads, applies a change function to a copy of the tree and writes the whole text
 * atomically. Batches record change functions against an in-memory tree and replay them in one
 * Modify at the outermost CommitBatch, so changes other writers made meanwhile are kept. Damage is
 * reported once per file version and the damaged file is renamed aside before it is replaced.
 */
#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QtGlobal>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace calidarix {
namespace fs = std::filesystem;

namespace registry_detail {

// One named value; an empty name is the key's default value, written as "@". Only the field that
// fits `type` is used: `dword` for DWord, `bytes` for String and Binary.
struct Value {
  std::string name;
  RegDataType type = RegDataType::String;
  std::uint32_t dword = 0;
  std::string bytes; // the text of REG_SZ, the data of REG_BINARY
};

// Values and subkeys keep their stored order, which is also the order they are written in; the
// root key's own name is never written.
struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<Key> subkeys;
};

// What identifies one version of the file on disk: every write makes a new inode.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  // The nanosecond part tells apart two writes that fall within the same second.
  std::int64_t mtimeSeconds = 0;
  long mtimeNanoseconds = 0;
  bool operator==(const FileIdentity &) const = default;
};

struct Snapshot {
  Key root;
  FileIdentity identity;
  bool damaged = false; // the file exists but could not be read or parsed
};

} // namespace registry_detail

using registry_detail::FileIdentity;
using registry_detail::Key;
using registry_detail::Snapshot;
using registry_detail::Value;

namespace {

// The first line of every written file; a file without it is still read, but is reported as
// damaged.
constexpr std::string_view kHeader = "Calidarix registry 1";
// The last line of a written file; without it the file counts as cut short, and text after it is
// reported but still read.
constexpr std::string_view kEnd = "End of registry";
// Keys nest at most this deep, as on Windows; it also bounds the recursion of the writer.
constexpr std::size_t kMaxDepth = 512;

// ---- problem reports ------------------------------------------------------------------------

std::mutex problemMutex;
// Empty means messages go to qWarning; guarded by problemMutex, as reportedDamage is.
RegistryProblemHandler problemHandler;
std::set<std::string> reportedDamage; // file + identity already reported

// The handler is copied under the lock and called outside it, so a handler that itself calls
// SetRegistryProblemHandler does not deadlock on the non-recursive mutex.
void ReportProblem(const std::string &message) {
  RegistryProblemHandler handler;
  {
    std::lock_guard lock(problemMutex);
    handler = problemHandler;
  }
  if (handler)
    handler(message);
  else
    qWarning("%s", message.c_str());
}

void ReportDamageOnce(const fs::path &file, const FileIdentity &id, const std::string &message) {
  // The token joins the path with the whole identity, so one damaged version is reported once per
  // process, while a rewritten file or another path is reported again.
  const std::string token = file.string() + '\n' + std::to_string(id.device) + ':' +
                            std::to_string(id.inode) + ':' + std::to_string(id.size) + ':' +
                            std::to_string(id.mtimeSeconds) + '.' + std::to_string(id.mtimeNanoseconds);
  {
    std::lock_guard lock(problemMutex);
    if (!reportedDamage.insert(token).second)
      return;
  }
  ReportProblem(message);
}

FileIdentity IdentityOf(const struct stat &st) {
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeSeconds = st.st_mtim.tv_sec;
  id.mtimeNanoseconds = st.st_mtim.tv_nsec;
  return id;
}

// ---- names ----------------------------------------------------------------------------------

bool ValidKeyName(std::string_view name) {
  // Rejects empty names, control characters and the backslash that separates names in a key path;
  // every other byte is allowed.
  if (name.empty())
    return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\')
      return false;
  return true;
}

// Linear search for the first child that matches without regard to case. EnsureKey adds a child
// only when none matches, so a tree built here never holds two case variants of one name.
const Key *FindChild(const Key &key, std::string_view name) {
  for (const Key &child : key.subkeys)
    if (NamesEqualIgnoringCase(child.name, name))
      return &child;
  return nullptr;
}

Key *FindChild(Key &key, std::string_view name) {
  // The cast is sound because `key` itself is not const.
  return const_cast<Key *>(FindChild(std::as_const(key), name));
}

// The key at `names` below `root`, or nullptr.
const Key *FindKey(const Key &root, const std::vector<std::string> &names) {
  // An empty `names` gives the root itself.
  const Key *key = &root;
  for (const std::string &name : names) {
    key = FindChild(*key, name);
    if (!key)
      return nullptr;
  }
  return key;
}

Key *FindKey(Key &root, const std::vector<std::string> &names) {
  return const_cast<Key *>(FindKey(std::as_const(root), names));
}

// The path of an existing key in its stored spelling.
std::optional<std::vector<std::string>> StoredPath(const Key &root, const std::vector<std::string> &names) {
  // For example, a stored child "Software" looked up as {"SOFTWARE"} gives {"Software"}.
  std::vector<std::string> stored;
  const Key *key = &root;
  for (const std::string &name : names) {
    key = FindChild(*key, name);
    if (!key)
      return std::nullopt;
    stored.push_back(key->name);
  }
  return stored;
}

// Creates what is missing of `names`; returns the path in stored spelling.
std::vector<std::string> EnsureKey(Key &root, const std::vector<std::string> &names, Key **found = nullptr) {
  // Missing keys are created with the caller's spelling. `found` points into a subkeys vector, so
  // it stays valid only until another subkey is added to the same parent.
  std::vector<std::string> stored;
  Key *key = &root;
  for (const std::string &name : names) {
    Key *child = FindChild(*key, name);
    if (!child) {
      key->subkeys.push_back(Key{name, {}, {}});
      child = &key->subkeys.back();
    }
    stored.push_back(child->name);
    key = child;
  }
  if (found)
    *found = key;
  return stored;
}

const Value *FindValueIn(const Key &key, std::string_view name) {
  for (const Value &value : key.values)
    if (NamesEqualIgnoringCase(value.name, name))
      return &value;
  return nullptr;
}

Value *FindValueIn(Key &key, std::string_view name) {
  return const_cast<Value *>(FindValueIn(std::as_const(key), name));
}

void SetValue(Key &key, Value value) {
  // The old value keeps its position and its first spelling; only type and data are replaced. A
  // new name is appended at the end.
  if (Value *old = FindValueIn(key, value.name)) {
    value.name = old->name; // the first spelling stays
    *old = std::move(value);
  } else {
    key.values.push_back(std::move(value));
  }
}

// ---- text format ----------------------------------------------------------------------------

const char kHexDigits[] = "0123456789ABCDEF";

// Escapes backslash, quote and control bytes so that a text fits on one line; for example, byte
// 0x01 becomes \x01. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        out += "\\x";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at the start of `s` and removes it from `s`.
std::optional<std::string> TakeQuotedText(std::string_view &s) {
  if (s.empty() || s.front() != '"')
    return std::nullopt;
  std::string out;
  std::size_t i = 1;
  while (i < s.size()) {
    const char c = s[i++];
    if (c == '"') {
      // `s` now starts just after the closing quote.
      s.remove_prefix(i);
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the text unterminated.
    if (i >= s.size())
      return std::nullopt;
    const char e = s[i++];
    switch (e) {
    case '\\':
    case '"':
      out += e;
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 'x': {
      // Exactly two hex digits of either case follow; "\x1f" gives byte 31.
      if (i + 2 > s.size())
        return std::nullopt;
      const int high = HexDigit(s[i]);
      const int low = HexDigit(s[i + 1]);
      if (high < 0 || low < 0)
        return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
      break;
    }
    default:
      // An unknown escape rejects the whole text.
      return std::nullopt;
    }
  }
  return std::nullopt; // no closing quote
}

std::string ValueLine(const Value &value) {
  // A DWord is written as eight upper-case hex digits, most significant first (255 gives
  // "dword:000000FF"). Binary data is written as comma-separated byte pairs, and empty data as a
  // bare "hex:".
  std::string line = value.name.empty() ? std::string("@") : Quote(value.name);
  line += '=';
  switch (value.type) {
  case RegDataType::String:
    line += Quote(value.bytes);
    break;
  case RegDataType::DWord:
    line += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4)
      line += kHexDigits[(value.dword >> shift) & 15];
    break;
  case RegDataType::Binary:
    line += "hex:";
    for (std::size_t i = 0; i < value.bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(value.bytes[i]);
      if (i > 0)
        line += ',';
      line += kHexDigits[byte >> 4];
      line += kHexDigits[byte & 15];
    }
    break;
  }
  return line;
}

void WriteKey(std::string &out, const Key &key, const std::string &path) {
  // A key with no values still gets its header line, so empty keys survive a write and a read.
  // Keys are written depth first, each header with its full path.
  out += '[' + (path.empty() ? std::string("\\") : path) + "]\n";
  for (const Value &value : key.values)
    out += ValueLine(value) + '\n';
  for (const Key &child : key.subkeys)
    WriteKey(out, child, path + '\\' + child.name);
}

std::string RegistryFileText(const Key &root) {
  std::string out(kHeader);
  out += '\n';
  // The "[\]" section is written only when the root has values of its own.
  if (!root.values.empty()) {
    out += "[\\]\n";
    for (const Value &value : root.values)
      out += ValueLine(value) + '\n';
  }
  for (const Key &child : root.subkeys)
    WriteKey(out, child, '\\' + child.name);
  out += kEnd;
  out += '\n';
  return out;
}

std::optional<Value> ParseValueLine(std::string_view line) {
  Value value;
  // Called only for lines that start with '"' or '@', so front() reads a real character.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto name = TakeQuotedText(line);
    if (!name)
      return std::nullopt;
    value.name = std::move(*name);
  }
  if (line.empty() || line.front() != '=')
    return std::nullopt;
  line.remove_prefix(1);

  if (!line.empty() && line.front() == '"') {
    auto text = TakeQuotedText(line);
    // A string value must end right after its closing quote.
    if (!text || !line.empty())
      return std::nullopt;
    value.type = RegDataType::String;
    value.bytes = std::move(*text);
    return value;
  }
  if (line.substr(0, 6) == "dword:") {
    line.remove_prefix(6);
    // Exactly eight digits, so the shifts below fill 32 bits without overflow.
    if (line.size() != 8)
      return std::nullopt;
    for (char c : line) {
      const int digit = HexDigit(c);
      if (digit < 0)
        return std::nullopt;
      value.dword = (value.dword << 4) | static_cast<std::uint32_t>(digit);
    }
    value.type = RegDataType::DWord;
    return value;
  }
  if (line.substr(0, 4) == "hex:") {
    line.remove_prefix(4);
    value.type = RegDataType::Binary;
    while (!line.empty()) {
      // Pairs must be separated by single commas; "hex:0A,ff" gives the bytes 0x0A 0xFF, and a
      // trailing comma as in "hex:0A," is rejected by the size check below.
      if (line.size() < 2 || HexDigit(line[0]) < 0 || HexDigit(line[1]) < 0)
        return std::nullopt;
      value.bytes += static_cast<char>(HexDigit(line[0]) * 16 + HexDigit(line[1]));
      line.remove_prefix(2);
      if (!line.empty()) {
        if (line.front() != ',' || line.size() == 1)
          return std::nullopt;
        line.remove_prefix(1);
      }
    }
    return value;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> ParseKeyPath(std::string_view path) {
  // "\" alone is the root. Otherwise every name between backslashes must be valid, so "\a\\b" and
  // a trailing backslash fail; "\Software\Calidarix" gives {"Software", "Calidarix"}.
  if (path.empty() || path.front() != '\\')
    return std::nullopt;
  std::vector<std::string> names;
  if (path == "\\")
    return names;
  path.remove_prefix(1);
  while (true) {
    const std::size_t slash = path.find('\\');
    const std::string_view name = path.substr(0, slash);
    if (!ValidKeyName(name))
      return std::nullopt;
    names.emplace_back(name);
    if (names.size() > kMaxDepth)
      return std::nullopt;
    if (slash == std::string_view::npos)
      return names;
    path.remove_prefix(slash + 1);
  }
}

// The tree of a registry file. A line that cannot be read is left out and described in `problems`
// (a value below a key line that could not be read is left out with it); every well-formed key and
// value is kept, so one damaged line costs only what it held.
Key Parse(std::string_view content, std::vector<std::string> &problems) {
  Key root;
  Key *current = nullptr;
  bool ended = false;
  bool keyLost = false; // the last key line could not be read: its values have no key
  std::size_t number = 0;
  while (!content.empty()) {
    // A cut inside the last line leaves an unknown line, so a missing final line end is no damage.
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (number == 1) {
      // Only the first line is checked for the header; a missing header is reported, and that line
      // is then handled like any other.
      if (line == kHeader)
        continue;
      problems.push_back("no header line");
    }
    if (line.empty() || line.front() == ';')
      continue;
    if (ended) {
      problems.push_back(where + "text after the end line");
      ended = false; // what follows is read as well
    }
    if (line == kEnd) {
      ended = true;
    } else if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // A key line that names an existing key, in any case, reopens it, so repeated sections
      // merge, and a later value line replaces an earlier one of the same name.
      const auto names = ParseKeyPath(line.substr(1, line.size() - 2));
      keyLost = !names;
      // Reset so that values after a bad key line do not land in the previous key.
      current = nullptr;
      if (!names)
        problems.push_back(where + "bad key path");
      else
        EnsureKey(root, *names, &current);
    } else if (line.front() == '"' || line.front() == '@') {
      auto value = ParseValueLine(line);
      if (!value)
        problems.push_back(where + "bad value");
      else if (!current)
        problems.push_back(where +
                           (keyLost ? "value of a key that could not be read" : "value outside a key"));
      else
        SetValue(*current, std::move(*value));
    } else {
      problems.push_back(where + "unknown line");
    }
  }
  if (number == 0)
    problems.push_back("the file is empty");
  else if (!ended)
    problems.push_back("the file is cut short (no end line)");
  return root;
}

// The first problems of a file, one to a line below the message, so that a reader of the message can
// put each line into the user's language on its own.
std::string DescribeProblems(const std::vector<std::string> &problems) {
  // With five problems the text shows three and then "and 2 more".
  constexpr std::size_t kShown = 3;
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
    text += "\n" + problems[i];
  if (problems.size() > kShown)
    text += "\nand " + std::to_string(problems.size() - kShown) + " more";
  return text;
}

std::string Quoted(const fs::path &file) {
  return '"' + file.string() + '"';
}

// ---- file access ----------------------------------------------------------------------------

// Holds an exclusive flock on "<file>.lock" while it lives.
class WriteLock {
public:
  // Writers of one registry serialize on this separate lock file, which stays in place when the
  // registry file is replaced by a new inode. LOCK_EX blocks until any other holder releases it.
  explicit WriteLock(const fs::path &file) {
    fs::path lockFile = file;
    lockFile += ".lock";
    fd_ = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      error_ = "cannot open " + lockFile.string() + ": " + std::strerror(errno);
      return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = "cannot lock " + lockFile.string() + ": " + std::strerror(errno);
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~WriteLock() {
    if (fd_ >= 0)
      close(fd_); // closing releases the lock
  }
  WriteLock(const WriteLock &) = delete;
  WriteLock &operator=(const WriteLock &) = delete;

  bool Held() const { return fd_ >= 0; }
  const std::string &Error() const { return error_; }

private:
  int fd_ = -1;
  std::string error_;
};

// Reads the whole file behind `fd`; false on a read error.
bool ReadAll(int fd, std::string &content) {
  // The content grows by appends until read returns 0 at end of file.
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

// Renames a damaged file to "<file>.corrupt-<n>" so that the next write does not destroy it.
void MoveAside(const fs::path &file) {
  // Takes the first unused suffix from 1 upwards. symlink_status counts a dangling link as taken.
  // Only one rename is tried; its success or failure is reported.
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(n);
    std::error_code error;
    if (fs::exists(fs::symlink_status(aside, error)))
      continue;
    if (rename(file.c_str(), aside.c_str()) == 0)
      ReportProblem("The damaged registry file " + Quoted(file) + " is kept as " + Quoted(aside) +
                    "; a new one holds the settings that could be read");
    else
      ReportProblem("Cannot move the damaged registry file " + Quoted(file) + " aside:\n" +
                    std::strerror(errno));
    return;
  }
}

} // namespace

// ---- public ---------------------------------------------------------------------------------

fs::path RegistryFilePath() {
  // A non-empty CALIDARIX_REGISTRY overrides the default location in the configuration folder.
  const char *set = std::getenv("CALIDARIX_REGISTRY");
  if (set && *set)
    return set;
  return ConfigDir() / "registry.txt";
}

void SetRegistryProblemHandler(RegistryProblemHandler handler) {
  std::lock_guard lock(problemMutex);
  problemHandler = std::move(handler);
}

struct Registry::Batch {
  // `changes` is replayed at commit onto the tree as it is then on disk; `depth` counts nested
  // BeginBatch calls.
  Key root; // the file as it was at BeginBatch with the changes gathered since
  std::vector<std::function<bool(Key &root)>> changes;
  int depth = 1;
};

Registry::Registry(fs::path file) : file_(std::move(file)) {}

Registry::~Registry() = default;

// During a batch this returns the batch tree and never touches the file. The returned reference
// points into cache_ or the batch and is invalidated when a later Load or Modify replaces them.
const Key &Registry::Load() {
  if (batch_)
    return batch_->root;
  const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    // A missing file, or a missing folder on its path, is an empty registry, not damage.
    if (code == ENOENT || code == ENOTDIR) {
      cache_ = std::make_unique<Snapshot>();
      return cache_->root;
    }
    // Any other open error gives an empty tree marked damaged, so that Modify moves the existing
    // file aside before it writes.
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->damaged = true;
    struct stat st {};
    if (stat(file_.c_str(), &st) == 0)
      snapshot->identity = IdentityOf(st);
    ReportDamageOnce(file_, snapshot->identity,
                     "Cannot read the registry file " + Quoted(file_) + "; its settings are not used:\n" +
                         std::strerror(code));
    cache_ = std::move(snapshot);
    return cache_->root;
  }
  struct stat st {};
  // An unchanged identity reuses the parsed tree without reading the file.
  if (fstat(fd, &st) == 0 && cache_ && cache_->identity == IdentityOf(st)) {
    close(fd);
    return cache_->root;
  }
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->identity = IdentityOf(st);
  std::string content;
  const bool read = ReadAll(fd, content);
  // errno is saved before close can change it.
  const int readError = errno;
  close(fd);
  std::vector<std::string> problems;
  if (read) {
    snapshot->root = Parse(content, problems);
  } else {
    snapshot->damaged = true;
    ReportDamageOnce(file_, snapshot->identity,
                     "Cannot read the registry file " + Quoted(file_) + "; its settings are not used:\n" +
                         std::strerror(readError));
  }
  if (!problems.empty()) {
    // Parse problems mark the snapshot damaged even though the readable keys and values are kept.
    snapshot->damaged = true;
    ReportDamageOnce(file_, snapshot->identity,
                     "The registry file " + Quoted(file_) +
                         " is damaged; what could not be read is left out:" + DescribeProblems(problems));
  }
  cache_ = std::move(snapshot);
  return cache_->root;
}

// `change` returns false to abandon the change without writing. Inside a batch the change is
// applied to the batch tree and recorded, with no file access.
bool Registry::Modify(const std::function<bool(Key &root)> &change) {
  if (batch_) {
    if (!change(batch_->root))
      return false;
    batch_->changes.push_back(change);
    return true;
  }
  std::error_code error;
  // An error here is not checked; a missing folder shows up when the lock or the write fails.
  if (file_.has_parent_path())
    fs::create_directories(file_.parent_path(), error);
  lastWriteProblem_.clear();
  WriteLock lock(file_);
  if (!lock.Held()) {
    lastWriteProblem_ = lock.Error();
    return false;
  }
  // The file as it is now, with the other writers' changes; of a damaged file, what could be read.
  Key root = Load();
  // Only an intact existing file can be compared with the new text; a damaged or missing one is
  // always written.
  const bool whole = cache_->identity.exists && !cache_->damaged;
  if (cache_->damaged && cache_->identity.exists)
    MoveAside(file_); // the damaged file itself stays for the user to look at
  const std::string before = whole ? RegistryFileText(root) : std::string();
  // The file and the cache stay as they were; the lock is released when `lock` is destroyed.
  if (!change(root))
    return false;
  std::string text = RegistryFileText(root);
  // A change that leaves the file as it is (start-up writes the same association values every time)
  // costs no rewrite and no flush to disk.
  if (whole && text == before)
    return true;
  std::string problem;
  if (!WriteFileAtomically(file_, text, &problem)) {
    lastWriteProblem_ = "cannot write " + file_.string() + ": " + problem;
    return false;
  }
  // The cache takes the written tree and the new identity, so the next Load does not reread the
  // file. If stat fails, the identity stays "missing" and the next Load reads the file again.
  auto snapshot = std::make_unique<Snapshot>();
  struct stat st {};
  if (stat(file_.c_str(), &st) == 0)
    snapshot->identity = IdentityOf(st);
  snapshot->root = std::move(root);
  cache_ = std::move(snapshot);
  return true;
}

void Registry::BeginBatch() {
  // A nested BeginBatch only deepens the count; the outermost one takes a copy of the current
  // tree.
  if (batch_) {
    ++batch_->depth;
    return;
  }
  Key root = Load();
  batch_ = std::make_unique<Batch>();
  batch_->root = std::move(root);
}

bool Registry::CommitBatch() {
  if (!batch_)
    return true;
  if (--batch_->depth > 0)
    return true;
  // batch_ is moved out first, so the Modify below writes the file instead of recording into a
  // batch.
  const std::unique_ptr<Batch> batch = std::move(batch_);
  if (batch->changes.empty())
    return true;
  bool allApplied = true;
  // Each change is replayed on the tree reloaded under the lock. The lambda always returns true,
  // so the write goes ahead even when one change no longer applies, for example because its key
  // was deleted meanwhile; that case shows in the result.
  const bool written = Modify([&](Key &root) {
    for (const auto &change : batch->changes)
      allApplied = change(root) && allApplied;
    return true;
  });
  return written && allApplied;
}

std::optional<std::vector<std::string>> Registry::ResolvePath(std::string_view path) const {
  std::vector<std::string> names;
  // A path that does not start with a backslash is relative to the current key, and an empty path
  // is the current key itself.
  if (path.empty() || path.front() != '\\')
    names = current_;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view name = path.substr(start, end - start);
    // Empty names are skipped, so unlike ParseKeyPath this accepts "a\\b" and a trailing
    // backslash. With current key {"Software"}, "Calidarix\Window" gives {"Software", "Calidarix",
    // "Window"}.
    if (!name.empty()) {
      if (!ValidKeyName(name))
        return std::nullopt;
      names.emplace_back(name);
    }
    start = end + 1;
  }
  if (names.size() > kMaxDepth)
    return std::nullopt;
  return names;
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
  const auto names = ResolvePath(path);
  if (!names)
    return false;
  if (auto stored = StoredPath(Load(), *names)) {
    // current_ holds the stored spelling, not the one the caller typed.
    current_ = std::move(*stored);
    return true;
  }
  if (!canCreate)
    return false;
  // Every change is kept by value: a batch applies it again when it writes the file.
  if (!Modify([names = *names](Key &tree) {
        EnsureKey(tree, names);
        return true;
      }))
    return false;
  // Falls back to the requested spelling if the new key cannot be found again.
  current_ = StoredPath(Load(), *names).value_or(*names);
  return true;
}

void Registry::CloseKey() {
  current_.clear();
}

bool Registry::KeyExists(std::string_view path) {
  const auto names = ResolvePath(path);
  return names && FindKey(Load(), *names) != nullptr;
}

std::string Registry::CurrentPath() const {
  // {"Software", "Calidarix"} gives "\Software\Calidarix".
  if (current_.empty())
    return "\\";
  std::string path;
  for (const std::string &name : current_)
    path += '\\' + name;
  return path;
}

const Value *Registry::FindValue(std::string_view name) {
  // The pointer lives in the loaded tree and is valid only until the next Load replaces the cache.
  const Key *key = FindKey(Load(), current_);
  return key ? FindValueIn(*key, name) : nullptr;
}

bool Registry::ValueExists(std::string_view name) {
  return FindValue(name) != nullptr;
}

std::optional<RegDataType> Registry::GetDataType(std::string_view name) {
  const Value *value = FindValue(name);
  return value ? std::optional<RegDataType>(value->type) : std::nullopt;
}

std::optional<std::int32_t> Registry::ReadInteger(std::string_view name) {
  const Value *value = FindValue(name);
  if (!value || value->type != RegDataType::DWord)
    return std::nullopt;
  // The 32 bits are read as signed, so dword FFFFFFFF gives -1.
  return static_cast<std::int32_t>(value->dword);
}

std::optional<bool> Registry::ReadBool(std::string_view name) {
  const auto number = ReadInteger(name);
  // Any nonzero DWord is true.
  return number ? std::optional<bool>(*number != 0) : std::nullopt;
}

std::optional<std::string> Registry::ReadString(std::string_view name) {
  const Value *value = FindValue(name);
  if (!value || value->type != RegDataType::String)
    return std::nullopt;
  return value->bytes;
}

std::optional<double> Registry::ReadFloat(std::string_view name) {
  const Value *value = FindValue(name);
  // A float is an 8-byte Binary value holding the double least significant byte first, as
  // WriteFloat stores it, whatever the host byte order; 1.0 is stored as 00,00,00,00,00,00,F0,3F.
  if (!value || value->type != RegDataType::Binary || value->bytes.size() != 8)
    return std::nullopt;
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | static_cast<unsigned char>(value->bytes[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

std::optional<std::vector<std::uint8_t>> Registry::ReadBinaryData(std::string_view name) {
  const Value *value = FindValue(name);
  if (!value || value->type != RegDataType::Binary)
    return std::nullopt;
  return std::vector<std::uint8_t>(value->bytes.begin(), value->bytes.end());
}

bool Registry::WriteValue(std::string_view name, Value value) {
  value.name = std::string(name);
  // The current path is captured at call time, so a later OpenKey does not redirect a change that
  // a batch replays. The change fails if the key is missing when it is applied; no key is created.
  return Modify([path = current_, value = std::move(value)](Key &root) {
    Key *key = FindKey(root, path);
    if (!key)
      return false;
    SetValue(*key, value);
    return true;
  });
}

bool Registry::WriteInteger(std::string_view name, std::int32_t number) {
  Value value;
  value.type = RegDataType::DWord;
  // Negative numbers are stored in two's complement, so -1 becomes FFFFFFFF.
  value.dword = static_cast<std::uint32_t>(number);
  return WriteValue(name, std::move(value));
}

bool Registry::WriteBool(std::string_view name, bool flag) {
  return WriteInteger(name, flag ? 1 : 0);
}

bool Registry::WriteString(std::string_view name, std::string_view text) {
  Value value;
  value.type = RegDataType::String;
  value.bytes = std::string(text);
  return WriteValue(name, std::move(value));
}

bool Registry::WriteFloat(std::string_view name, double number) {
  Value value;
  value.type = RegDataType::Binary;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
  for (int i = 0; i < 8; ++i, bits >>= 8)
    value.bytes += static_cast<char>(bits & 0xFF);
  return WriteValue(name, std::move(value));
}

bool Registry::WriteBinaryData(std::string_view name, const std::vector<std::uint8_t> &data) {
  Value value;
  value.type = RegDataType::Binary;
  value.bytes.assign(data.begin(), data.end());
  return WriteValue(name, std::move(value));
}

bool Registry::DeleteValue(std::string_view name) {
  // False when the key or the value is missing; only the first matching value is removed.
  return Modify([path = current_, name = std::string(name)](Key &root) {
    Key *key = FindKey(root, path);
    if (!key)
      return false;
    for (auto it = key->values.begin(); it != key->values.end(); ++it)
      if (NamesEqualIgnoringCase(it->name, name)) {
        key->values.erase(it);
        return true;
      }
    return false;
  });
}

bool Registry::DeleteKey(std::string_view path) {
  auto names = ResolvePath(path);
  // The root cannot be deleted. A deleted key goes with all its subkeys and values, and current_
  // is left as it is.
  if (!names || names->empty())
    return false;
  const std::string last = names->back();
  names->pop_back();
  return Modify([names = *names, last](Key &root) {
    Key *parent = FindKey(root, names);
    if (!parent)
      return false;
    for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it)
      if (NamesEqualIgnoringCase(it->name, last)) {
        parent->subkeys.erase(it);
        return true;
      }
    return false;
  });
}

std::vector<std::string> Registry::GetKeyNames() {
  // Names come in stored spelling and stored order.
  std::vector<std::string> names;
  if (const Key *key = FindKey(Load(), current_))
    for (const Key &child : key->subkeys)
      names.push_back(child.name);
  return names;
}

std::vector<std::string> Registry::GetValueNames() {
  std::vector<std::string> names;
  if (const Key *key = FindKey(Load(), current_))
    for (const Value &value : key->values)
      names.push_back(value.name);
  return names;
}

} // namespace calidarix

#include "mainwindow/registry_settings.h"

#include "mainwindow/settings_table.h"

#include "platform/path_text.h"
#include "thermogram/palette_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace calidarix {
namespace {

// Texts are folders and names: their bytes are kept when they are not UTF-8, and a folder that can be
// reached only through a handle of its own gets one (platform/path_text.h).
std::optional<QString> ReadText(Registry &store, const char *name) {
  const auto value = store.ReadString(name);
  if (!value)
    return std::nullopt;
  const QString text = PathTextFromNative(QByteArray::fromStdString(*value));
  return OpenablePathText(text).value_or(text);
}

// Reads a row's value from the open key into its field; `keyOpen` false applies the key-missing rule.
class RowReader {
public:
  RowReader(Registry &store, RegistrySettings &settings, TPaletteSlots &palette)
      : store_(store), settings_(settings), palette_(palette) {}

  void Read(const SettingRow &row, bool keyOpen) {
    std::visit([&](auto member) { ReadInto(row, keyOpen, Target(member)); }, row.Field);
  }

private:
  template <typename T> T &Target(T RegistrySettings::*member) { return settings_.*member; }
  template <typename T> T &Target(T TPaletteSlots::*member) { return palette_.*member; }

  // The stored value when there is one of the row's type; nullopt otherwise.
  std::optional<double> Number(const SettingRow &row) {
    if (row.Type == SettingType::Real) {
      const std::optional<double> value = store_.ReadFloat(row.Name);
      // An infinite or undefined bound would poison every range it reaches, and a value no one could
      // have typed counts as missing.
      if (!value || !std::isfinite(*value) || (row.Range && !row.Range->Contains(*value)))
        return std::nullopt;
      return value;
    }
    const std::optional<std::int32_t> value = store_.ReadInteger(row.Name);
    return value ? std::optional<double>(*value) : std::nullopt;
  }

  std::optional<double> Fallback(const SettingRow &row, bool keyOpen) const {
    return keyOpen ? row.ValueMissing : row.KeyMissing;
  }

  static void Put(bool &field, double v) { field = v != 0.0; }
  static void Put(std::optional<bool> &field, double v) { field = v != 0.0; }
  static void Put(std::uint8_t &field, double v) {
    field = static_cast<std::uint8_t>(static_cast<std::int32_t>(v)); // the low 8 bits
  }
  static void Put(std::int32_t &field, double v) { field = static_cast<std::int32_t>(v); }
  static void Put(std::optional<std::int32_t> &field, double v) { field = static_cast<std::int32_t>(v); }
  static void Put(double &field, double v) { field = v; }

  template <typename F> void ReadInto(const SettingRow &row, bool keyOpen, F &field) {
    if constexpr (std::is_same_v<F, QString>) {
      if (keyOpen)
        if (const std::optional<QString> text = ReadText(store_, row.Name))
          field = *text;
    } else {
      if (const std::optional<double> stored = keyOpen ? Number(row) : std::nullopt)
        Put(field, *stored);
      else if (const std::optional<double> fallback = Fallback(row, keyOpen))
        Put(field, *fallback);
      else if constexpr (!std::is_same_v<F, std::optional<bool>> &&
                         !std::is_same_v<F, std::optional<std::int32_t>>)
        return; // left as it is
      else
        field = std::nullopt; // the info panel keeps the layout of its design; no port is stored
    }
  }

  Registry &store_;
  RegistrySettings &settings_;
  TPaletteSlots &palette_;
};

// Folder part of a file name: everything up to and including the last separator ("/" or "\"), or
// the drive designator of a name like "C:x.pal". A name without either gives an empty folder.
QString FolderPart(const QString &name) {
  const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0)
    return name.left(slash + 1);
  if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
    return name.left(2);
  return QString();
}

// Writes the values of one key in order; the first failure is logged and ends that key.
class KeyWriter {
public:
  KeyWriter(Registry &store, const char *key, const SettingsLog &log) : store_(store), key_(key), log_(log) {
    ok_ = store_.OpenKey(key_, true);
    if (!ok_)
      Report(QStringLiteral("Registry key %1 could not be opened; its settings were not saved")
                 .arg(QString::fromLatin1(key_)));
  }
  ~KeyWriter() { store_.CloseKey(); }
  KeyWriter(const KeyWriter &) = delete;
  KeyWriter &operator=(const KeyWriter &) = delete;

  void Bool(const char *name, bool value) { Check(name, ok_ && store_.WriteBool(name, value)); }
  void Integer(const char *name, std::int32_t value) { Check(name, ok_ && store_.WriteInteger(name, value)); }
  // A value that is not a finite number is never stored: the one stored before stays, and the other
  // values of the key are still written.
  void Float(const char *name, double value) {
    if (!std::isfinite(value)) {
      refused_ = true;
      Report(QStringLiteral("Registry value %1\\%2 is not a finite number; the stored one stays")
                 .arg(QString::fromLatin1(key_), QString::fromLatin1(name)));
      return;
    }
    Check(name, ok_ && store_.WriteFloat(name, value));
  }
  void Text(const char *name, const QString &value) {
    Check(name, ok_ && store_.WriteString(name, NativePathOf(value).toStdString()));
  }
  bool Ok() const { return ok_ && !refused_; }

private:
  void Check(const char *name, bool written) {
    if (written || !ok_)
      return;
    ok_ = false;
    Report(QStringLiteral("Registry value %1\\%2 could not be written; the rest of that key was not saved")
               .arg(QString::fromLatin1(key_), QString::fromLatin1(name)));
  }
  void Report(const QString &text) const {
    if (log_)
      log_(text);
  }

  Registry &store_;
  const char *key_;
  const SettingsLog &log_;
  bool ok_ = false;
  bool refused_ = false;
};

template <typename T>
const T &FieldOf(const RegistrySettings &s, const TPaletteSlots &, T RegistrySettings::*m) {
  return s.*m;
}
template <typename T>
const T &FieldOf(const RegistrySettings &, const TPaletteSlots &p, T TPaletteSlots::*m) {
  return p.*m;
}

void WriteRow(KeyWriter &w, const SettingRow &row, bool v) {
  w.Bool(row.Name, v);
}
void WriteRow(KeyWriter &w, const SettingRow &row, const std::optional<bool> &v) {
  w.Bool(row.Name, v.value_or(false));
}
void WriteRow(KeyWriter &w, const SettingRow &row, std::uint8_t v) {
  w.Integer(row.Name, v);
}
void WriteRow(KeyWriter &w, const SettingRow &row, std::int32_t v) {
  w.Integer(row.Name, v);
}
void WriteRow(KeyWriter &w, const SettingRow &row, const std::optional<std::int32_t> &v) {
  if (row.Write != SettingWrite::Never && v)
    w.Integer(row.Name, *v);
}
void WriteRow(KeyWriter &w, const SettingRow &row, double v) {
  w.Float(row.Name, v);
}
void WriteRow(KeyWriter &w, const SettingRow &row, const QString &v) {
  if (row.Write == SettingWrite::WhenNotEmpty && v.isEmpty())
    return; // the one stored before stays
  w.Text(row.Name, row.Type == SettingType::Folder ? FolderPart(v) : v);
}

} // namespace

void RestoreRegistrySettings(Registry &store, RegistrySettings &settings, TPaletteSlots &palette,
                             const QString &driveLetter) {
  RowReader reader(store, settings, palette);
  const std::span<const SettingRow> rows = RegistrySettingRows();
  for (auto row = rows.begin(); row != rows.end();) {
    const char *key = row->Key;
    const bool open = store.OpenKey(key, false);
    for (; row != rows.end() && std::strcmp(row->Key, key) == 0; ++row)
      reader.Read(*row, open);
    if (!open)
      continue;
    if (std::strcmp(key, kScanningKey) == 0 && settings.FLimit != 0.0)
      settings.FLimitOn = true; // never cleared here: a zero keeps the INI file's switch
    if (std::strcmp(key, kDirectoryKey) == 0) {
      // Empty open and save folders start at the drive's root, but only when the key was there.
      const QString driveRoot = driveLetter + QStringLiteral(":\\");
      for (QString *folder : {&settings.FOpenDirectory, &settings.FSaveDirectory})
        if (folder->isEmpty())
          *folder = driveRoot;
    }
  }
  store.CloseKey();
}

bool WriteRegistrySettings(Registry &store, const RegistrySettings &s, const TPaletteSlots &pal,
                           const SettingsLog &log) {
  if (s.FRegistryFailed)
    return false;
  // Every value goes into one rewrite of the file.
  RegistryBatch batch(store);
  bool all = true;
  std::vector<const char *> keys;
  const std::span<const SettingRow> rows = RegistrySettingRows();
  for (auto row = rows.begin(); row != rows.end();) {
    const char *key = row->Key;
    keys.push_back(key);
    KeyWriter writer(store, key, log);
    for (; row != rows.end() && std::strcmp(row->Key, key) == 0; ++row)
      std::visit([&](auto member) { WriteRow(writer, *row, FieldOf(s, pal, member)); }, row->Field);
    all = writer.Ok() && all;
  }
  if (!batch.Commit()) {
    if (log && !store.LastWriteProblem().empty())
      log(QStringLiteral("Registry not written: %1").arg(QString::fromStdString(store.LastWriteProblem())));
    for (const char *key : keys)
      if (log)
        log(QStringLiteral("Registry key %1 could not be written; its settings were not saved")
                .arg(QString::fromLatin1(key)));
    return false;
  }
  return all;
}

FixedRange OrderedFixedRange(const RegistrySettings &settings) {
  return {std::min(settings.FixedMin, settings.FixedMax), std::max(settings.FixedMin, settings.FixedMax)};
}

bool StoreHeadComPort(Registry &store, std::int32_t port) {
  if (!store.OpenKey(kQorKey, true))
    return false;
  bool ok = true;
  if (store.ReadInteger("HeadCom") != port)
    ok = store.WriteInteger("HeadCom", port);
  store.CloseKey();
  return ok;
}

bool RemoveHeadComPort(Registry &store) {
  if (!store.OpenKey(kQorKey, false))
    return false;
  const bool removed = store.ValueExists("HeadCom") && store.DeleteValue("HeadCom");
  store.CloseKey();
  return removed;
}

} // namespace calidarix

#pragma once
// The files the names typed into an open dialog stand for. Linux file names tell case apart, users do
// not: a palette saved as "mypal" is the file "mypal.IRP", and typing "mypal" again must find it.

#include <QString>
#include <QStringList>

#include <optional>

namespace calidarix {

// The extensions of a Qt name filter, in its order: "IR Palette (*.IRP *.irp)" gives "IRP", "irp".
// Patterns that are not "*.<extension>" are left out.
QStringList NameFilterExtensions(const QString &nameFilter);

// The files `named` stand for, in their order: each name as it stands when it names a file, else the
// file it names whatever the case of its extension (FindNamedFile); a name without an extension is
// tried with the extensions of the dialog's chosen name filter, then with its default suffix. nullopt
// when a name stands for no file, or for a folder: the dialog itself then says so or goes into it.
std::optional<QStringList> FilesNamedInOpenDialog(const QStringList &named, const QString &nameFilter,
                                                  const QString &defaultSuffix);

} // namespace calidarix

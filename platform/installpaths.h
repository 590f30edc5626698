#pragma once

// Where the program's own files are. In the build folder they lie beside the executable; an
// installation puts the image component in a private library folder and the manual and the
// readme in a data folder, both found relative to the executable, so an installed tree works
// wherever it was installed (or moved) to.

#include <QString>

namespace velmora {

// The folder of the running executable (also before an application object exists).
QString programDirectory();

// The image component module for a program in programDir: libhaldex.so beside it when it is
// there, else the one in the installation's private library folder (named even when missing,
// so a failure names the place it was looked for).
QString componentModulePath(const QString &programDir);

// A file or folder the program ships ("help", "readme.txt"): beside the program when it is
// there, else in the installation's data folder; the path beside the program when neither is.
QString programFilePath(const QString &programDir, const QString &name);

} // namespace velmora

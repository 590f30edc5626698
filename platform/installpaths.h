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

// A document the program ships ("help", "readme.txt") in a language: `language` names the
// folder of its translation ("en"; empty for Japanese, the language the documents are written
// in, which lie at the top). The translation where programFilePath finds it, else the Japanese
// document, else (neither shipped) the translation's path beside the program.
QString programDocumentPath(const QString &programDir, const QString &name,
                            const QString &language);

// The language the manual and the readme are opened in, as programDocumentPath names it: the
// windows' language, set when their catalogue is installed. Empty (Japanese) until then.
void setDocumentsLanguage(const QString &language);
QString documentsLanguage();

} // namespace velmora

/*
 * Runs one of three command-line encoders on a picture and reports any failure as text, with an
 * empty string meaning success. The switch picks the program path fixed at build time, the package
 * named in the message and each tool's own argument order. Options go before the files for
 * heif-enc and avifenc, and after them for cjxl. Nothing is started unless the program path is
 * non-empty and executable.
 */
#include "tests/support/encoders.h"

#include <QFileInfo>
#include <QProcess>

namespace velmora::test {

QString encodePicture(Encoder encoder, const QString &source, const QString &out,
                      const QStringList &options) {
    QString program;
    QString package;
    QStringList arguments;
    switch (encoder) {
    case Encoder::Heif:
        program = QStringLiteral(VELMORA_HEIF_ENC);
        package = QStringLiteral("libheif-examples");
        arguments << options << QStringLiteral("-o") << out << source;
        break;
    case Encoder::Avif:
        program = QStringLiteral(VELMORA_AVIFENC);
        package = QStringLiteral("libavif-bin");
        arguments << options << source << out;
        break;
    case Encoder::Jxl:
        program = QStringLiteral(VELMORA_CJXL);
        package = QStringLiteral("libjxl-tools");
        arguments << source << out << options;
        break;
    }
    // An empty path or one that is not executable is reported before any process starts, naming
    // the package to install.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return QStringLiteral("the encoder is missing: install Debian's %1 "
                              "(scripts/setup.sh --tests)")
            .arg(package);
    QProcess process;
    // Merging the channels lets the failure message below carry everything the tool printed,
    // errors and normal output together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Success needs four things at once: the tool finished within 120 seconds, exited normally,
    // returned code 0 and left `out` as a file; any other case returns the command line followed
    // by the tool's output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || !QFileInfo(out).isFile())
        return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll());
    return QString();
}

} // namespace velmora::test

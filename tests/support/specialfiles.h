#pragma once
// Things that are listed among pictures but are no files: a FIFO, a listening socket and a
// device, each under a picture's name, made by a test in a folder of its own.

#include "platform/filename.h"

#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::test {

enum class SpecialKind { Fifo, Socket, Device };

inline const char *specialKindName(SpecialKind kind) {
    switch (kind) {
    case SpecialKind::Fifo:
        return "Fifo";
    case SpecialKind::Socket:
        return "Socket";
    default:
        return "Device";
    }
}

// Makes one at the path: a FIFO no one writes to, a socket that listens (for the object's
// lifetime) or a symbolic link to /dev/zero, a device that never ends. ok() says it is there.
class SpecialFile {
public:
    SpecialFile(SpecialKind kind, const QString &path) {
        const QByteArray native = encodeFileName(path);
        switch (kind) {
        case SpecialKind::Fifo:
            m_ok = ::mkfifo(native.constData(), 0600) == 0;
            break;
        case SpecialKind::Socket: {
            sockaddr_un address{};
            if (size_t(native.size()) >= sizeof address.sun_path)
                break;
            m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            m_ok = m_socket >= 0 &&
                   ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                   ::listen(m_socket, 1) == 0;
            break;
        }
        case SpecialKind::Device:
            m_ok = ::symlink("/dev/zero", native.constData()) == 0;
            break;
        }
    }
    ~SpecialFile() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;
    bool ok() const { return m_ok; }

private:
    int m_socket = -1;
    bool m_ok = false;
};

} // namespace velmora::test

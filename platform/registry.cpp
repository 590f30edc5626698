/*
 * Implements the Registry's calls over a RegistryFile: each read takes the current tree from
 * load() as a shared const snapshot and searches it. Each change first checks such a snapshot and
 * returns early when there is nothing to do, then calls modify with a function that changes the
 * root it is handed and returns a bool. Each call splits its key path with splitKeyPath, and names
 * holding a line break or zero are refused before anything is written. Typed reads check the
 * stored type and throw RegistryError on a mismatch.
 */
#include "platform/registry.h"

#include "platform/fileops.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

namespace velmora {

using namespace regformat;

namespace {

// A key's path below HKEY_CURRENT_USER as its names; false when malformed ("a\\b").
bool splitKeyPath(const QString &key, QStringList *out) {
    // "\Software\Drosk\" becomes "Software\Drosk" and then ["Software", "Drosk"]; "" or "\" gives
    // the empty list, the top key; a doubled separator splits to an empty name and makes the path
    // malformed.
    QStringView k(key);
    if (k.startsWith(u'\\'))
        k = k.sliced(1);
    if (k.endsWith(u'\\'))
        k.chop(1);
    out->clear();
    if (k.isEmpty())
        return true;
    *out = k.toString().split(u'\\');
    return !out->contains(QString());
}

bool isValidName(const QString &name) {
    return !hasLineBreakOrZero(name);
}

// Null alike for a malformed path, a missing key or a missing value.
const Value *findValue(const Key &top, const QString &key, const QString &name) {
    QStringList path;
    if (!splitKeyPath(key, &path))
        return nullptr;
    const Key *k = findPath(top, path);
    return k ? k->value(name) : nullptr;
}

RegistryError wrongType(const QString &name) {
    return RegistryError(
        QCoreApplication::translate("Registry", "'%1' のデータ型が不正です").arg(name));
}

} // namespace

Registry::Registry() : Registry(defaultStoreFile()) {}

Registry::Registry(const QString &storeFile) : Registry(storeFile, FileOps::system()) {}

Registry::Registry(const QString &storeFile, FileOps &ops)
    : m_file(std::make_unique<RegistryFile>(QFileInfo(storeFile).absoluteFilePath(), ops)) {}

Registry::~Registry() = default;

QString Registry::defaultStoreFile() {
    return RegistryFile::defaultPath();
}

bool Registry::keyExists(const QString &key) const {
    QStringList path;
    if (!splitKeyPath(key, &path))
        return false;
    return findPath(*m_file->load(), path) != nullptr;
}

bool Registry::createKey(const QString &key) {
    QStringList path;
    if (!splitKeyPath(key, &path))
        return false;
    // Already there: true without calling modify, so the file is not written.
    if (findPath(*m_file->load(), path))
        return true;
    for (const QString &part : path)
        if (!isValidName(part))
            return false;
    m_file->modify([&](Key &root) {
        // Looked up again on the root modify hands in: another instance may have created the key
        // since the snapshot, and then the function returns false.
        const bool existed = findPath(std::as_const(root), path) != nullptr;
        ensurePath(root, path);
        return !existed;
    });
    return true;
}

QStringList Registry::subKeyNames(const QString &key) const {
    QStringList path;
    QStringList names;
    if (!splitKeyPath(key, &path))
        return names;
    const std::shared_ptr<const Key> top = m_file->load();
    if (const Key *k = findPath(*top, path))
        for (const Key &child : k->children)
            names.append(child.name);
    return names;
}

QStringList Registry::valueNames(const QString &key) const {
    QStringList path;
    QStringList names;
    if (!splitKeyPath(key, &path))
        return names;
    const std::shared_ptr<const Key> top = m_file->load();
    if (const Key *k = findPath(*top, path))
        k->forEachValue([&](const Value &v) { names.append(v.name); });
    return names;
}

bool Registry::removeKey(const QString &key) {
    QStringList path;
    // An empty path is the top key itself, which cannot be removed.
    if (!splitKeyPath(key, &path) || path.isEmpty())
        return false;
    if (!findPath(*m_file->load(), path))
        return false;
    return m_file->modify([&](Key &root) {
        // mid(0, size - 1) is the parent's path: for ["a", "b", "c"] it is ["a", "b"], and "c" is
        // removed from it.
        Key *parent = findPath(root, path.mid(0, path.size() - 1));
        return parent && parent->removeChild(path.last());
    });
}

bool Registry::removeValue(const QString &key, const QString &name) {
    if (!valueExists(key, name))
        return false;
    QStringList path;
    // The result is not checked: valueExists has already returned false for a malformed path.
    splitKeyPath(key, &path);
    return m_file->modify([&](Key &root) {
        Key *k = findPath(root, path);
        return k && k->removeValue(name);
    });
}

bool Registry::valueExists(const QString &key, const QString &name) const {
    return findValue(*m_file->load(), key, name) != nullptr;
}

int Registry::dataSize(const QString &key, const QString &name) const {
    const std::shared_ptr<const Key> top = m_file->load();
    const Value *v = findValue(*top, key, name);
    return v ? int(v->data.size()) : -1;
}

template <> std::optional<int> Registry::read<int>(const QString &key, const QString &name) const {
    const std::shared_ptr<const Key> top = m_file->load();
    const Value *v = findValue(*top, key, name);
    if (!v)
        return std::nullopt;
    if (v->type != RegDword || v->data.size() != 4)
        throw wrongType(name);
    // The four bytes are read as a little-endian unsigned number and taken as signed: FF FF FF FF
    // gives -1.
    return static_cast<qint32>(qFromLittleEndian<quint32>(v->data.constData()));
}

template <>
std::optional<QString> Registry::read<QString>(const QString &key, const QString &name) const {
    const std::shared_ptr<const Key> top = m_file->load();
    const Value *v = findValue(*top, key, name);
    if (!v)
        return std::nullopt;
    if (v->type != RegSz && v->type != RegExpandSz)
        throw wrongType(name);
    return textOfData(v->data);
}

template <>
std::optional<QByteArray> Registry::read<QByteArray>(const QString &key,
                                                     const QString &name) const {
    const std::shared_ptr<const Key> top = m_file->load();
    const Value *v = findValue(*top, key, name);
    if (!v)
        return std::nullopt;
    // Types the program has no reader for count as binary data, as with the registry class.
    if (v->type == RegSz || v->type == RegExpandSz || v->type == RegDword)
        throw wrongType(name);
    return v->data;
}

void Registry::write(const QString &key, const QString &name, int value) {
    // The cast keeps the bit pattern, so -1 is passed as 0xFFFFFFFF and read<int> turns it back
    // into -1.
    writeValue(key, name, RegDword, dwordData(static_cast<quint32>(value)));
}

void Registry::write(const QString &key, const QString &name, const QString &value) {
    writeValue(key, name, RegSz, utf16Data(value));
}

void Registry::write(const QString &key, const QString &name, const QByteArray &value) {
    writeValue(key, name, RegBinary, value);
}

void Registry::writeValue(const QString &key, const QString &name, int type,
                          const QByteArray &data) {
    QStringList path;
    // Both the value name and every key name on the path must pass; a malformed path leaves valid
    // false.
    bool valid = isValidName(name) && splitKeyPath(key, &path);
    for (const QString &part : path)
        valid = valid && isValidName(part);
    if (!valid)
        throw RegistryError(
            QCoreApplication::translate("Registry", "'%1' のデータを設定できません").arg(name));
    // Nothing to do when the file already holds exactly this.
    {
        // The snapshot lives only in this block, so it is released before modify runs.
        const std::shared_ptr<const Key> top = m_file->load();
        if (const Key *k = findPath(*top, path))
            if (const Value *v = k->value(name); v && v->type == type && v->data == data)
                return;
    }
    // ensurePath creates every missing key on the way; setValue then creates or replaces the
    // value.
    m_file->modify([&](Key &root) { return ensurePath(root, path).setValue(name, type, data); });
}

QString Registry::takeDamageReport() {
    return RegistryFile::takeDamageReport();
}

std::optional<QByteArray> Registry::normalizeStoreText(const QByteArray &data, QString *error) {
    Key top;
    ParseError parseError;
    // Works in memory only, without a store file; describe turns the parse error into the text
    // given back.
    if (!parse(data, top, &parseError)) {
        if (error)
            *error = describe(parseError);
        return std::nullopt;
    }
    return serialize(top);
}

} // namespace velmora

#pragma once

// The store's text form: the tree of keys and values as the store holds it in memory, and
// its regedit-style text (parse and serialize). Nothing here touches a file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace velmora::regformat {

// Registry value types, with the numbers the registry (and the hex(n) notation) uses.
constexpr int RegSz = 1;
constexpr int RegExpandSz = 2;
constexpr int RegBinary = 3;
constexpr int RegDword = 4;

// The one hive the store holds; every key path is below it.
inline const QString kUserHive = QStringLiteral("HKEY_CURRENT_USER");

// A value keeps the bytes the registry would hold: REG_SZ as UTF-16LE with its terminating
// zero, REG_DWORD as four little-endian bytes. So a type the program never writes (hex(2),
// hex(7), ...) survives a rewrite unchanged, and the data size is what the registry reports.
struct Value {
    QString name;
    int type = RegSz;
    QByteArray data;
    size_t nameHash = 0;  // of the case-folded name
    bool removed = false; // a removed value keeps its slot until the key compacts
};

// A hash of the name as QString::compare(..., Qt::CaseInsensitive) sees it: each code point
// case-folded, so names that compare equal hash equal.
size_t foldedHash(QStringView name);

struct Key {
    QString name;
    std::vector<Key> children; // kept in case-insensitive name order

    static bool sameName(const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) == 0;
    }

    std::vector<Key>::iterator lowerBound(const QString &childName) {
        return std::lower_bound(children.begin(), children.end(), childName,
                                [](const Key &k, const QString &n) {
                                    return QString::compare(k.name, n, Qt::CaseInsensitive) < 0;
                                });
    }

    const Key *child(const QString &childName) const {
        return const_cast<Key *>(this)->child(childName);
    }
    Key *child(const QString &childName) {
        const auto it = lowerBound(childName);
        return it != children.end() && sameName(it->name, childName) ? &*it : nullptr;
    }
    Key &ensureChild(const QString &childName) {
        auto it = lowerBound(childName);
        if (it != children.end() && sameName(it->name, childName))
            return *it;
        Key created;
        created.name = childName;
        return *children.insert(it, std::move(created));
    }
    bool removeChild(const QString &childName) {
        const auto it = lowerBound(childName);
        if (it == children.end() || !sameName(it->name, childName))
            return false;
        children.erase(it);
        return true;
    }

    // Values in their stored order. A store may hold hundreds of thousands of them, so each is
    // found through an open-addressing index over the folded name, never by walking the list.
    bool hasValues() const { return m_live > 0; }
    void reserveValues(qsizetype more) {
        m_values.reserve(m_values.size() + size_t(more));
        if ((m_used + more) * 2 > qsizetype(m_slots.size()))
            rehash(m_live + more);
    }
    template <typename Visit> void forEachValue(Visit visit) const {
        for (const Value &v : m_values)
            if (!v.removed)
                visit(v);
    }

    const Value *value(const QString &valueName) const {
        const qsizetype at = find(valueName, foldedHash(valueName));
        return at < 0 ? nullptr : &m_values[size_t(at)];
    }
    // Sets a value; an existing one keeps its place and the spelling of its name.
    // Returns false when it already held exactly this.
    bool setValue(const QString &valueName, int type, const QByteArray &data) {
        const size_t hash = foldedHash(valueName);
        if (const qsizetype at = find(valueName, hash); at >= 0) {
            Value &v = m_values[size_t(at)];
            if (v.type == type && v.data == data)
                return false;
            v.type = type;
            v.data = data;
            return true;
        }
        if ((m_used + 1) * 2 > qsizetype(m_slots.size()))
            rehash((m_live + 1) * 2);
        m_values.push_back(Value{valueName, type, data, hash, false});
        place(hash, qint32(m_values.size()));
        ++m_used;
        ++m_live;
        return true;
    }
    bool removeValue(const QString &valueName) {
        const size_t hash = foldedHash(valueName);
        const qsizetype slot = findSlot(valueName, hash);
        if (slot < 0)
            return false;
        Value &v = m_values[size_t(m_slots[size_t(slot)].entry - 1)];
        v.removed = true;
        v.data.clear();
        m_slots[size_t(slot)].entry = kTombstone;
        --m_live;
        // Compacting once half the values are dead keeps any run of removals linear.
        if (m_values.size() > 16 && qsizetype(m_values.size()) > 2 * m_live)
            compact();
        return true;
    }

private:
    static constexpr qint32 kEmpty = 0;      // slots hold the value's position + 1
    static constexpr qint32 kTombstone = -1; // a removed value's slot, skipped by lookups

    qsizetype findSlot(QStringView valueName, size_t hash) const {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        // The slot's copy of the hash settles most probes without touching the value itself.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.entry == kEmpty)
                return -1;
            if (s.entry > 0 && s.hash == quint32(hash) &&
                QtPrivate::compareStrings(m_values[size_t(s.entry - 1)].name, valueName,
                                          Qt::CaseInsensitive) == 0)
                return qsizetype(i);
        }
    }
    qsizetype find(QStringView valueName, size_t hash) const {
        const qsizetype slot = findSlot(valueName, hash);
        return slot < 0 ? -1 : qsizetype(m_slots[size_t(slot)].entry - 1);
    }
    void place(size_t hash, qint32 entry) {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].entry != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = Slot{entry, quint32(hash)};
    }
    // A fresh table without tombstones, with room for `capacity` values at most half full.
    void rehash(qsizetype capacity) {
        size_t size = 16;
        while (size < size_t(std::max(capacity, m_live) + 1) * 2)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_used = 0;
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (!m_values[i].removed) {
                place(m_values[i].nameHash, qint32(i + 1));
                ++m_used;
            }
        }
    }
    void compact() {
        std::erase_if(m_values, [](const Value &v) { return v.removed; });
        rehash(m_live);
    }

    struct Slot {
        qint32 entry = kEmpty;
        quint32 hash = 0; // low half of the value's name hash
    };
    std::vector<Value> m_values;
    std::vector<Slot> m_slots; // open addressing, linear probing; size a power of two
    qsizetype m_used = 0;      // slots not empty (live values and tombstones)
    qsizetype m_live = 0;
};

// The key at `path` below HKEY_CURRENT_USER, or null.
const Key *findPath(const Key &top, const QStringList &path);
Key *findPath(Key &top, const QStringList &path);
// The key at `path` below HKEY_CURRENT_USER, made with every missing key on the way.
Key &ensurePath(Key &top, const QStringList &path);

// ---- value data ----
QByteArray utf16Data(const QString &text); // REG_SZ: UTF-16LE with its terminating zero
// The text of REG_SZ / REG_EXPAND_SZ data, up to the first zero as the registry reads it.
QString textOfData(const QByteArray &data);
QByteArray dwordData(quint32 value);
bool hasLineBreakOrZero(const QString &text);

// ---- the text form ----
struct ParseError {
    int line = 0; // from 1; 0 for the file as a whole
    QString reason;
};
// "line N: reason", or the reason alone for the file as a whole.
QString describe(const ParseError &error);

// Parses a store file's bytes (UTF-8, or UTF-16LE with a byte-order mark) into `top`;
// false, and the reason in *error, when they do not parse (then `top` holds part of them).
bool parse(const QByteArray &bytes, Key &top, ParseError *error);
// The text the store writes for `top`: UTF-8, CR LF line ends, keys in case-insensitive
// order, values in their stored order.
QByteArray serialize(const Key &top);

} // namespace velmora::regformat

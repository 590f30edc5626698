/*
 * Exercises Registry, a store that keeps HKEY_CURRENT_USER-style keys and values in one regedit
 * text file, and regformat, the parser and serializer of that text. RegistryTest gives each test a
 * private config home, so a Registry made without a path works on a store no other test touches.
 * Tests write through a Registry, then either compare the raw bytes with storeText() or open a
 * copy made by freshCopy() to prove the text parses back. Damage and read failures show up in the
 * static Registry::takeDamageReport() and in registry.reg.damaged-* files beside the store, and
 * TearDown takes the report after every test. One test starts copies of this test binary so that
 * several processes write into the same store at once.
 */
#include "platform/fileops.h"
#include "platform/registry.h"
#include "platform/registryformat.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace velmora {
namespace {

// Key paths given to Registry leave out the hive: this key is written in the file as
// [HKEY_CURRENT_USER\Software\Drosk\Velmora], as WritesRegeditTextWithCrLf shows.
const QString kProduct = QStringLiteral("\\Software\\Drosk\\Velmora");

// Builds a QString from a UTF-16 literal, so tests can spell non-ASCII names such as u"表"
// directly.
QString s(const char16_t *text) {
    return QString::fromUtf16(text);
}

// Each test gets its own store file in its own folder.
class RegistryTest : public ::testing::Test {
protected:
    // takeDamageReport is static and shared by every Registry in the process; taking it here
    // empties it, so a report left by a damaged-file case cannot fail a later test's empty-report
    // check.
    void TearDown() override { Registry::takeDamageReport(); }
    // The store path inside this test's own config home; StoreFileFollowsXdgConfigHome checks that
    // a Registry made without a path uses this same file.
    QString store() const { return m_home.storeFile(); }
    // Raw bytes of the store, for tests that compare the exact text the store writes.
    QByteArray storeText() const { return test::readFile(store()); }
    // A copy of the store under a new name, so that a Registry on it parses the text afresh.
    QString freshCopy() {
        // m_copies makes each copy's name new (copy1.reg, copy2.reg, ...), so a test can reread
        // more than once without reusing a file.
        const QString copy = m_home.path() + QStringLiteral("/copy%1.reg").arg(++m_copies);
        test::writeFile(copy, storeText());
        return copy;
    }
    // Files a damaged store was moved to, sorted by name, in the store's own folder.
    QStringList damagedFiles() const {
        return QDir(QFileInfo(store()).absolutePath())
            .entryList({QStringLiteral("registry.reg.damaged-*")}, QDir::Files, QDir::Name);
    }

    // Owns the temporary config home for the fixture's lifetime; every Registry a test opens
    // without a path resolves to store() inside it.
    test::ScopedConfigHome m_home;
    // Counter for freshCopy's file names; gtest builds a new fixture for each test, so it starts
    // at zero every time.
    int m_copies = 0;
};

TEST_F(RegistryTest, StoreFileFollowsXdgConfigHome) {
    EXPECT_EQ(Registry::defaultStoreFile(), store());
}

TEST_F(RegistryTest, ReadingCreatesNothing) {
    // Every call below only reads or misses, so afterwards not just the file but the store's
    // folder must still be absent; dataSize reports -1 and removeKey false for what does not
    // exist.
    Registry registry;
    EXPECT_FALSE(registry.keyExists(kProduct));
    EXPECT_FALSE(registry.valueExists(kProduct, QStringLiteral("Flags")));
    EXPECT_EQ(registry.dataSize(kProduct, QStringLiteral("Flags")), -1);
    EXPECT_TRUE(registry.subKeyNames(kProduct).isEmpty());
    EXPECT_FALSE(registry.removeKey(kProduct));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(store()).absolutePath()));
}

TEST_F(RegistryTest, WritesRegeditTextWithCrLf) {
    Registry registry;
    // createKey builds the whole path, so no earlier call is needed for Software or Drosk.
    ASSERT_TRUE(registry.createKey(kProduct));
    registry.write(kProduct, QStringLiteral("DefaultDir"), s(u"/home/u/写真 \"new\"\\x"));
    registry.write(kProduct, QStringLiteral("Flags"), 10);
    registry.write(kProduct, QStringLiteral("WindowX"), -1);
    registry.write(kProduct, QStringLiteral("ShowToolBar"), true);
    registry.write(kProduct, QStringLiteral("ToolBar"), QByteArray::fromHex("0100ff"));
    ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\Class A")));
    registry.write((kProduct + QStringLiteral("\\DirList\\Class A")), QString(),
                   QStringLiteral("/data/a"));
    ASSERT_TRUE(registry.createKey(QStringLiteral("\\Software\\Drosk\\Velmora\\Thumbnail")));

    // Parents Software and Drosk get sections of their own although only their child was created;
    // values stay in write order; quote and backslash in text get a backslash before them; -1
    // becomes the 32-bit pattern ffffffff and true becomes 1; the empty value name is written as
    // @; the empty key Thumbnail still gets a section; each section ends with a blank line, lines
    // end in CRLF and text is UTF-8.
    const QByteArray expected =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software]\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Drosk]\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
                       "\"DefaultDir\"=\"/home/u/写真 \\\"new\\\"\\\\x\"\r\n"
                       "\"Flags\"=dword:0000000a\r\n"
                       "\"WindowX\"=dword:ffffffff\r\n"
                       "\"ShowToolBar\"=dword:00000001\r\n"
                       "\"ToolBar\"=hex:01,00,ff\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\DirList]\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\DirList\\Class A]\r\n"
                       "@=\"/data/a\"\r\n"
                       "\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\Thumbnail]\r\n"
                       "\r\n")
            .toUtf8();
    EXPECT_EQ(storeText(), expected);
}

TEST_F(RegistryTest, LongBinaryIsWrappedAndReadBack) {
    QByteArray data;
    // 200 bytes 0x00 to 0xC7 give 200 hex pairs, far more than fit on one line, so the serializer
    // must wrap with continuation lines.
    for (int i = 0; i < 200; ++i)
        data.append(char(i));
    {
        Registry registry;
        ASSERT_TRUE(registry.createKey(kProduct));
        registry.write(kProduct, QStringLiteral("Blob"), data);
    }
    // split on '\n' leaves each line's trailing '\r', so the limit of 81 bytes allows 80
    // characters of text per line.
    for (const QByteArray &line : storeText().split('\n'))
        EXPECT_LE(line.size(), 81) << line.constData();
    // The block above has closed its Registry, and a new instance parses the copy, so the value
    // must come back from the wrapped text itself.
    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct));
    EXPECT_EQ(*reread.read<QByteArray>(kProduct, QStringLiteral("Blob")), data);
    // dataSize of binary data is its byte count.
    EXPECT_EQ(reread.dataSize(kProduct, QStringLiteral("Blob")), 200);
}

// Text that the quoted form cannot carry must still come back exactly.
TEST_F(RegistryTest, AnyTextRoundTrips) {
    // A lone low surrogate is not valid UTF-16, so it cannot be written as UTF-8 inside quotes; it
    // still has to come back unchanged.
    QString lone = QStringLiteral("x");
    lone.append(QChar(0xDC00));
    const QStringList texts{QString(),
                            QStringLiteral("plain"),
                            QStringLiteral("back\\slash \"quoted\" \\\" end\\"),
                            QStringLiteral("two\r\nlines\rand\nmore"),
                            QString::fromUtf16(u"zero\0inside", 11),
                            s(u"表ソ能①～ｱ 😀 é 〜"),
                            QStringLiteral("  blanks  "),
                            QStringLiteral("[not a key]"),
                            QStringLiteral("@=\"x\""),
                            lone};
    {
        Registry registry;
        ASSERT_TRUE(registry.createKey(kProduct));
        for (int i = 0; i < texts.size(); ++i)
            registry.write(kProduct, QStringLiteral("T%1").arg(i), texts.at(i));
        // Value names go through the same quoting, so quotes and a trailing backslash in a name
        // must survive as well.
        registry.write(kProduct, QStringLiteral("Name with \"quotes\" and \\"),
                       QStringLiteral("v"));
    }
    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct));
    for (int i = 0; i < texts.size(); ++i) {
        // As with the registry, a text reads up to a zero inside it; the data is kept whole.
        const QString expected = texts.at(i).section(QChar(u'\0'), 0, 0);
        EXPECT_EQ(*reread.read<QString>(kProduct, QStringLiteral("T%1").arg(i)), expected) << i;
        // dataSize counts UTF-16 code units plus a terminating NUL, two bytes each: "plain" gives
        // (5 + 1) * 2 = 12, the empty text 2, and "zero\0inside" with its 11 units 24, although
        // the read stops at "zero".
        EXPECT_EQ(reread.dataSize(kProduct, QStringLiteral("T%1").arg(i)),
                  (texts.at(i).size() + 1) * 2)
            << i;
    }
    EXPECT_EQ(*reread.read<QString>(kProduct, QStringLiteral("Name with \"quotes\" and \\")),
              QStringLiteral("v"));
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepFirstSpelling) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(QStringLiteral("\\Software\\Drosk\\Velmora")));
    registry.write(QStringLiteral("\\Software\\Drosk\\Velmora"), QStringLiteral("SortType"), 1);
    // SORTTYPE names the same value as SortType: this write replaces the data, 1 becoming 2, but
    // valueNames below keeps the spelling from the first write.
    registry.write(QStringLiteral("\\Software\\Drosk\\Velmora"), QStringLiteral("SORTTYPE"), 2);
    EXPECT_EQ(*registry.read<int>(QStringLiteral("\\Software\\Drosk\\Velmora"),
                                  QStringLiteral("sorttype")),
              2);
    EXPECT_EQ(registry.valueNames(QStringLiteral("\\Software\\Drosk\\Velmora")),
              QStringList{QStringLiteral("SortType")});
    EXPECT_TRUE(registry.keyExists(QStringLiteral("\\SOFTWARE\\drosk\\VELMORA")));
    EXPECT_TRUE(registry.keyExists(QStringLiteral("\\software\\DROSK")));
    // Key paths match without case too, so this adds only the new subkey Abc under the existing
    // Velmora key; the next call with ABC finds that key, and subKeyNames lists one name.
    ASSERT_TRUE(registry.createKey(QStringLiteral("\\software\\drosk\\velmora\\dirlist\\Abc")));
    ASSERT_TRUE(registry.createKey(QStringLiteral("\\Software\\Drosk\\Velmora\\DirList\\ABC")));
    ASSERT_TRUE(registry.keyExists(QStringLiteral("\\Software\\Drosk\\Velmora\\DirList")));
    EXPECT_EQ(registry.subKeyNames(QStringLiteral("\\Software\\Drosk\\Velmora\\DirList")),
              QStringList{QStringLiteral("Abc")});
    // The store text still spells the product key as it was first created, not as in the later
    // lower-case and upper-case calls.
    EXPECT_TRUE(storeText().contains("[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"));
}

TEST_F(RegistryTest, SubKeysEnumerateInCaseInsensitiveOrder) {
    Registry registry;
    const QStringList created{QStringLiteral("beta"),   QStringLiteral("Alpha"),
                              QStringLiteral("gamma"),  QStringLiteral("Delta"),
                              QStringLiteral("alpha2"), s(u"表"),
                              QStringLiteral("_x")};
    for (const QString &name : created)
        ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\") + name));
    ASSERT_TRUE(registry.keyExists(kProduct + QStringLiteral("\\DirList")));
    // The order compares names as if both were lower case: '_' (0x5F) sorts before 'a' (0x61),
    // "Alpha" before "alpha2" because it is a prefix of it, and 表 after every ASCII name; creation
    // order plays no part.
    const QStringList expected{QStringLiteral("_x"),
                               QStringLiteral("Alpha"),
                               QStringLiteral("alpha2"),
                               QStringLiteral("beta"),
                               QStringLiteral("Delta"),
                               QStringLiteral("gamma"),
                               s(u"表")};
    EXPECT_EQ(registry.subKeyNames((kProduct + QStringLiteral("\\DirList"))), expected);
    // A fresh parse of the written file must give the same order.
    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct + QStringLiteral("\\DirList")));
    EXPECT_EQ(reread.subKeyNames((kProduct + QStringLiteral("\\DirList"))), expected);
}

// Every call names its key from the root; the leading "\" may be left out and a trailing
// one is ignored. Nothing is kept open between calls.
TEST_F(RegistryTest, PathsAreAbsoluteAndNothingStaysOpen) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(QStringLiteral("\\Software")));
    ASSERT_TRUE(registry.createKey(QStringLiteral("Software\\Drosk\\Velmora")));
    EXPECT_TRUE(registry.keyExists(kProduct));
    EXPECT_TRUE(registry.keyExists(QStringLiteral("\\Software\\Drosk")));
    // "Drosk" alone names a key directly under the root, which does not exist; a path is never
    // resolved against an earlier call.
    EXPECT_FALSE(registry.keyExists(QStringLiteral("Drosk")));
    ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\")));
    EXPECT_TRUE(registry.keyExists(kProduct + QStringLiteral("\\DirList")));
    // A doubled backslash makes an empty key name, so createKey refuses the whole path: \a, the
    // part before the empty name, is not created either.
    EXPECT_FALSE(registry.createKey(kProduct + QStringLiteral("\\a\\\\b")));
    EXPECT_FALSE(registry.keyExists(kProduct + QStringLiteral("\\a")));
    // The same kind of path makes write throw RegistryError, where createKey returned false.
    EXPECT_THROW(registry.write(QStringLiteral("a\\\\b"), QStringLiteral("x"), 1), RegistryError);
    // The empty path and "\" both name the root, whose only child here is Software.
    EXPECT_EQ(registry.subKeyNames(QString()), QStringList{QStringLiteral("Software")});
    EXPECT_EQ(registry.subKeyNames(QStringLiteral("\\")), QStringList{QStringLiteral("Software")});
}

TEST_F(RegistryTest, NamesWithLineBreaksAreRefused) {
    Registry registry;
    // The line break is refused before anything is written: the store file is not even created.
    EXPECT_FALSE(registry.createKey(kProduct + QStringLiteral("\\DirList\\a\nb")));
    EXPECT_FALSE(QFileInfo::exists(store()));
    ASSERT_TRUE(registry.createKey(kProduct));
    // A value name holding CR LF throws, and nothing is added to the key.
    EXPECT_THROW(registry.write(kProduct, QStringLiteral("a\r\nb"), QStringLiteral("x")),
                 RegistryError);
    EXPECT_TRUE(registry.valueNames(kProduct).isEmpty());
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\Cats")));
    // A new key has no default value until one is written.
    EXPECT_FALSE(registry.valueExists((kProduct + QStringLiteral("\\DirList\\Cats")), QString()));
    registry.write((kProduct + QStringLiteral("\\DirList\\Cats")), QString(),
                   QStringLiteral("/pics/cats"));
    // "@" as a name is an ordinary value, separate from the default; the rereads below show the
    // text keeps the two apart.
    registry.write((kProduct + QStringLiteral("\\DirList\\Cats")), QStringLiteral("@"),
                   QStringLiteral("a value named @"));
    EXPECT_EQ(*registry.read<QString>((kProduct + QStringLiteral("\\DirList\\Cats")), QString()),
              QStringLiteral("/pics/cats"));
    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct + QStringLiteral("\\DirList\\Cats")));
    EXPECT_EQ(*reread.read<QString>((kProduct + QStringLiteral("\\DirList\\Cats")), QString()),
              QStringLiteral("/pics/cats"));
    EXPECT_EQ(
        *reread.read<QString>((kProduct + QStringLiteral("\\DirList\\Cats")), QStringLiteral("@")),
        QStringLiteral("a value named @"));
}

TEST_F(RegistryTest, DeleteKeyTakesSubKeysAlong) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\A\\Deep")));
    registry.write((kProduct + QStringLiteral("\\DirList\\A\\Deep")), QStringLiteral("x"), 1);
    ASSERT_TRUE(registry.createKey(kProduct + QStringLiteral("\\DirList\\B")));
    ASSERT_TRUE(registry.keyExists(kProduct));
    registry.write(kProduct, QStringLiteral("Flags"), 2);
    // The path's case differs from the created one; removing A takes Deep and its value with it,
    // while the sibling B stays.
    EXPECT_TRUE(registry.removeKey(kProduct + QStringLiteral("\\dirlist\\a")));
    EXPECT_FALSE(registry.keyExists(kProduct + QStringLiteral("\\DirList\\A\\Deep")));
    EXPECT_FALSE(registry.keyExists(kProduct + QStringLiteral("\\DirList\\A")));
    EXPECT_TRUE(registry.keyExists(kProduct + QStringLiteral("\\DirList\\B")));
    // Removing a key that is already gone reports false.
    EXPECT_FALSE(registry.removeKey(kProduct + QStringLiteral("\\DirList\\A")));
    EXPECT_TRUE(registry.removeKey(kProduct + QStringLiteral("\\DirList")));
    EXPECT_FALSE(registry.keyExists(kProduct + QStringLiteral("\\DirList")));
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Flags")), 2);
    // Once DirList is gone, no section for it or its children is left in the text.
    EXPECT_FALSE(storeText().contains("DirList"));
    // removeValue matches the name without case; the second call finds nothing and reports false.
    EXPECT_TRUE(registry.removeValue(kProduct, QStringLiteral("FLAGS")));
    EXPECT_FALSE(registry.removeValue(kProduct, QStringLiteral("Flags")));
    EXPECT_FALSE(registry.valueExists(kProduct, QStringLiteral("Flags")));
    EXPECT_TRUE(registry.keyExists(kProduct)); // an empty key stays
}

// Reading a value of another type fails the way the registry does; a missing one reads as
// nothing.
enum class Read { Value, Throws, Nothing };
// One cell of the type matrix: write stores V under the product key as one type, read asks for V
// as a given type and reports whether the optional came back filled.
struct ReadCase {
    const char *name;
    std::function<void(Registry &)> write;
    std::function<bool(const Registry &)> read; // true when a value came back
    // What the read must do: give a value, throw RegistryError, or give an empty optional.
    Read expected;
};

class RegistryReadTest : public RegistryTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryReadTest, ThrowsOnMissingOrWrongType) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    // write runs after the key exists; writeNone leaves V missing, so the read meets no value.
    GetParam().write(registry);
    switch (GetParam().expected) {
    case Read::Throws:
        EXPECT_THROW(GetParam().read(registry), RegistryError);
        break;
    case Read::Value:
        EXPECT_TRUE(GetParam().read(registry));
        break;
    case Read::Nothing:
        EXPECT_FALSE(GetParam().read(registry));
        break;
    }
}

// All cells share the one value name V under the product key.
const QString kV = QStringLiteral("V");
auto writeInt = [](Registry &r) { r.write(kProduct, kV, 7); };
auto writeText = [](Registry &r) { r.write(kProduct, kV, QStringLiteral("7")); };
// QByteArray("\x07") holds the single byte 7, the binary counterpart of the int and text cells.
auto writeBlob = [](Registry &r) { r.write(kProduct, kV, QByteArray("\x07")); };
auto writeNone = [](Registry &) {};
auto readInt = [](const Registry &r) { return r.read<int>(kProduct, kV).has_value(); };
// A bool is read as an int: the store writes true and false as dwords (ShowToolBar in
// WritesRegeditTextWithCrLf), and IntegersAreSigned32BitAndBoolsAnyNonZero reads them back with
// read<int>.
auto readBool = [](const Registry &r) { return r.read<int>(kProduct, kV).has_value(); };
auto readText = [](const Registry &r) { return r.read<QString>(kProduct, kV).has_value(); };
auto readBlob = [](const Registry &r) { return r.read<QByteArray>(kProduct, kV).has_value(); };

// Three types read three ways, plus three missing values: a matching type gives a value, each
// mismatched read in the table throws, and only a missing value gives an empty optional.
INSTANTIATE_TEST_SUITE_P(
    Matrix, RegistryReadTest,
    ::testing::Values(ReadCase{"int_as_int", writeInt, readInt, Read::Value},
                      ReadCase{"int_as_bool", writeInt, readBool, Read::Value},
                      ReadCase{"int_as_text", writeInt, readText, Read::Throws},
                      ReadCase{"int_as_binary", writeInt, readBlob, Read::Throws},
                      ReadCase{"text_as_text", writeText, readText, Read::Value},
                      ReadCase{"text_as_int", writeText, readInt, Read::Throws},
                      ReadCase{"text_as_bool", writeText, readBool, Read::Throws},
                      ReadCase{"text_as_binary", writeText, readBlob, Read::Throws},
                      ReadCase{"binary_as_binary", writeBlob, readBlob, Read::Value},
                      ReadCase{"binary_as_int", writeBlob, readInt, Read::Throws},
                      ReadCase{"binary_as_text", writeBlob, readText, Read::Throws},
                      ReadCase{"missing_int", writeNone, readInt, Read::Nothing},
                      ReadCase{"missing_text", writeNone, readText, Read::Nothing},
                      ReadCase{"missing_binary", writeNone, readBlob, Read::Nothing}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RegistryTest, ErrorNamesTheValue) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    // Flags holds the text "2", so reading it as an int is a type mismatch whose message must
    // carry the value's name.
    registry.write(kProduct, QStringLiteral("Flags"), QStringLiteral("2"));
    try {
        (void)registry.read<int>(kProduct, QStringLiteral("Flags"));
        // Reaching this line means no exception was thrown.
        FAIL() << "no error";
    } catch (const RegistryError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Flags"))) << error.what();
    }
}

TEST_F(RegistryTest, IntegersAreSigned32BitAndBoolsAnyNonZero) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    // INT_MIN and INT_MAX are the two ends of a signed 32-bit dword and must come back unchanged;
    // 5 counts as true, false as 0, and a dword's dataSize is 4 bytes.
    registry.write(kProduct, QStringLiteral("Min"), INT_MIN);
    registry.write(kProduct, QStringLiteral("Max"), INT_MAX);
    registry.write(kProduct, QStringLiteral("Five"), 5);
    registry.write(kProduct, QStringLiteral("No"), false);
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Min")), INT_MIN);
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Max")), INT_MAX);
    EXPECT_TRUE(*registry.read<int>(kProduct, QStringLiteral("Five")) != 0);
    EXPECT_FALSE(*registry.read<int>(kProduct, QStringLiteral("No")) != 0);
    EXPECT_EQ(registry.dataSize(kProduct, QStringLiteral("Five")), 4);
}

// Files a person wrote or edited: other line ends, spacing, regedit's own UTF-16 files,
// types the program does not write.
struct ParseCase {
    const char *name;
    // The file's raw bytes, written to the store before a Registry opens it; check then runs its
    // assertions on that Registry.
    QByteArray text;
    std::function<void(Registry &)> check;
};

class RegistryParseTest : public RegistryTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(RegistryParseTest, ReadsHandWrittenFiles) {
    // The file is on disk before the Registry is made, so the Registry reads it exactly as
    // written.
    test::writeFile(store(), GetParam().text);
    Registry registry;
    ASSERT_TRUE(registry.keyExists(kProduct));
    GetParam().check(registry);
    // A file that parses must be neither reported nor moved aside.
    EXPECT_EQ(Registry::takeDamageReport(), QString());
    EXPECT_TRUE(damagedFiles().isEmpty());
}

QByteArray utf16File(const QString &text) {
    // Builds a UTF-16 little-endian file: the FF FE byte order mark, then each code unit low byte
    // first, so 'A' (0x0041) becomes 41 00.
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Hex digits in upper case, and a doubled backslash inside the quoted text that reads back as one:
// 0000000A reads as 10.
const QString kBasic = QStringLiteral(
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\n"
    "\"Flags\"=dword:0000000A\n\"DefaultDir\"=\"C:\\\\表\"\n");
auto checkBasic = [](Registry &r) {
    EXPECT_EQ(*r.read<int>(kProduct, QStringLiteral("Flags")), 10);
    EXPECT_EQ(*r.read<QString>(kProduct, QStringLiteral("DefaultDir")), s(u"C:\\表"));
};

// Every variant of kBasic must read to the same two values: LF, lone CR and CRLF line ends, a
// UTF-8 byte order mark, and the UTF-16 form.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryParseTest,
    ::testing::Values(
        ParseCase{"lf", kBasic.toUtf8(), checkBasic},
        ParseCase{"cr", QString(kBasic).replace(u'\n', u'\r').toUtf8(), checkBasic},
        ParseCase{"crlf",
                  QString(kBasic).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8(),
                  checkBasic},
        ParseCase{"utf8_bom", "\xEF\xBB\xBF" + kBasic.toUtf8(), checkBasic},
        ParseCase{"utf16_from_regedit",
                  utf16File(QString(kBasic).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))),
                  checkBasic},
        ParseCase{"comments_blanks_and_spacing",
                  "; exported\r\nWindows Registry Editor Version 5.00\r\n\r\n; note\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]   \r\n  \"Flags\" = dword:a  \r\n"
                  "\"DefaultDir\"=\"C:\\\\\xE8\xA1\xA8\"\r\n",
                  checkBasic},
        ParseCase{"sections_merge_and_last_value_wins",
                  "Windows Registry Editor Version "
                  "5.00\n[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\n\"A\"=dword:1\n"
                  "[HKEY_CURRENT_USER\\Software\\Other]\n\"B\"=\"x\"\n[HKEY_CURRENT_"
                  "USER\\SOFTWARE\\DROSK\\VELMORA]\n"
                  "\"a\"=dword:2\n",
                  [](Registry &r) {
                      // The later section with the key spelled in capitals merges into the first,
                      // and its "a" replaces "A": the data is 2, the name keeps the first
                      // spelling, and the Other key's value stays out of this key.
                      EXPECT_EQ(*r.read<int>(kProduct, QStringLiteral("A")), 2);
                      EXPECT_EQ(r.valueNames(kProduct), QStringList{QStringLiteral("A")});
                  }},
        ParseCase{
            "deletions",
            "Windows Registry Editor Version "
            "5.00\n[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\Sub]\n"
            "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\n\"A\"=dword:1\n\"B\"=dword:2\n\"A\"=-\n"
            "[-HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\Sub]\n",
            [](Registry &r) {
                // "A"=- deletes A, and the [-...] line deletes the key Sub that the first section
                // created, so only B and no subkey remain.
                EXPECT_EQ(r.valueNames(kProduct), QStringList{QStringLiteral("B")});
                EXPECT_TRUE(r.subKeyNames(kProduct).isEmpty());
            }},
        ParseCase{"other_types_and_wrapped_hex",
                  "Windows Registry Editor Version "
                  "5.00\r\n[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
                  "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                  "\"Multi\"=hex(7):61,00,00,00,\\\r\n  62,00,00,00,00,00\r\n"
                  "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                  "\"Text1\"=hex(1):41,00,0a,00,42,00,00,00\r\n"
                  "\"Bin\"=HEX:\r\n",
                  [](Registry &r) {
                      // hex(2) data is UTF-16LE with its terminating zero; read as text it gives
                      // %A% without the zero.
                      EXPECT_EQ(*r.read<QString>(kProduct, QStringLiteral("Expand")),
                                QStringLiteral("%A%"));
                      // The hex(7) data runs over a line ending in a backslash onto an indented
                      // next line; read as binary, the joined bytes come back whole.
                      EXPECT_EQ(*r.read<QByteArray>(kProduct, QStringLiteral("Multi")),
                                QByteArray::fromHex("61000000620000000000"));
                      // hex(b) keeps its 8 bytes, and because it is not a dword, read<int> throws
                      // instead of giving part of it.
                      EXPECT_EQ(r.dataSize(kProduct, QStringLiteral("Quad")), 8);
                      EXPECT_THROW((void)r.read<int>(kProduct, QStringLiteral("Quad")),
                                   RegistryError);
                      // hex(1) is text written as bytes; its 0a,00 unit is a line feed inside the
                      // text.
                      EXPECT_EQ(*r.read<QString>(kProduct, QStringLiteral("Text1")),
                                QStringLiteral("A\nB"));
                      // An upper-case HEX with no bytes is binary data of length zero.
                      EXPECT_EQ(*r.read<QByteArray>(kProduct, QStringLiteral("Bin")), QByteArray());
                      // dataSize counts the stored bytes with the terminator: 8 for %A%.
                      EXPECT_EQ(r.dataSize(kProduct, QStringLiteral("Expand")), 8);
                  }}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RegistryTest, TypesTheProgramDoesNotWriteSurviveARewrite) {
    // The store holds a value on the bare HKEY_CURRENT_USER root, two types the program never
    // writes, and a key under another hive.
    test::writeFile(store(),
                    "Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_CURRENT_USER]\r\n\"Root\"=\"r\"\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n"
                    "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                    "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n\"K\"=dword:00000001\r\n\r\n");
    Registry registry;
    ASSERT_TRUE(registry.keyExists(kProduct));
    // One write makes the store write the file again; each check below finds an untouched part
    // still in its original text.
    registry.write(kProduct, QStringLiteral("Flags"), 2);
    const QByteArray text = storeText();
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER]\r\n\"Root\"=\"r\"\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"));
    EXPECT_TRUE(text.contains("\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n\"K\"=dword:00000001\r\n"));
    EXPECT_TRUE(text.contains("\"Flags\"=dword:00000002\r\n"));
}

TEST_F(RegistryTest, SeesChangesMadeToTheFileBehindItsBack) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    registry.write(kProduct, QStringLiteral("Flags"), 1);
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Flags")), 1);
    QByteArray text = storeText();
    text.replace("dword:00000001", "dword:00000005");
    test::writeFile(store(), text + "; edited by hand\r\n"); // another size, whatever the clock
    // The next read notices the file has changed and parses it again, so the 5 edited on disk wins
    // over the 1 this instance wrote.
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Flags")), 5);
}

// Two instances with their own view of the file: neither loses the other's values.
TEST_F(RegistryTest, TwoInstancesKeepEachOthersWrites) {
    Registry first;
    Registry second;
    ASSERT_TRUE(first.createKey(kProduct));
    // second was made before first created the key, yet sees it, so each call follows the file as
    // it is now.
    ASSERT_TRUE(second.keyExists(kProduct));
    first.write(kProduct, QStringLiteral("SortType"), 3);
    second.write(kProduct, QStringLiteral("DefaultDir"), QStringLiteral("/b"));
    first.write(kProduct, QStringLiteral("HSplitter"), 140);
    ASSERT_TRUE(second.createKey(kProduct + QStringLiteral("\\DirList\\X")));
    // Removing a value through first must leave second's DefaultDir and DirList\X in place.
    EXPECT_TRUE(first.removeValue(kProduct, QStringLiteral("HSplitter")));

    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct));
    EXPECT_EQ(*reread.read<int>(kProduct, QStringLiteral("SortType")), 3);
    EXPECT_EQ(*reread.read<QString>(kProduct, QStringLiteral("DefaultDir")), QStringLiteral("/b"));
    EXPECT_FALSE(reread.valueExists(kProduct, QStringLiteral("HSplitter")));
    EXPECT_TRUE(reread.keyExists(kProduct + QStringLiteral("\\DirList\\X")));
}

// Run by ConcurrentProcessesKeepEveryWrite in child processes only.
TEST(RegistryChild, WritesItsValues) {
    // The parent sets this variable only for its child processes; in an ordinary run this test
    // skips itself.
    const QString prefix = qEnvironmentVariable("VELMORA_TEST_REGISTRY_WRITER");
    if (prefix.isEmpty())
        GTEST_SKIP() << "helper of ConcurrentProcessesKeepEveryWrite";
    // Writes to the store file the parent names, not to a default store in the child's own
    // environment.
    Registry registry(qEnvironmentVariable("VELMORA_TEST_REGISTRY_FILE"));
    ASSERT_TRUE(registry.createKey(kProduct));
    for (int i = 0; i < 40; ++i)
        registry.write(kProduct, prefix + QString::number(i), i);
}

TEST_F(RegistryTest, ConcurrentProcessesKeepEveryWrite) {
    // Raw QProcess objects, each deleted once it has finished.
    QList<QProcess *> children;
    for (const QString &prefix : {QStringLiteral("ChildA"), QStringLiteral("ChildB")}) {
        auto *child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_TEST_REGISTRY_WRITER"), prefix);
        env.insert(QStringLiteral("VELMORA_TEST_REGISTRY_FILE"), store());
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each child is this same test binary, run with a filter that selects only
        // RegistryChild.WritesItsValues.
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=RegistryChild.WritesItsValues")});
        children.append(child);
    }
    // The parent writes its own forty values while the children run.
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    for (int i = 0; i < 40; ++i)
        registry.write(kProduct, QStringLiteral("Parent%1").arg(i), i);
    for (QProcess *child : children) {
        // Waits up to 120000 ms, two minutes, for each child.
        EXPECT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0);
        delete child;
    }
    Registry reread(freshCopy());
    ASSERT_TRUE(reread.keyExists(kProduct));
    // Three writers of 40 values each give 120 names; fewer would mean one process's write dropped
    // another's values.
    EXPECT_EQ(reread.valueNames(kProduct).size(), 120);
    for (const QString &prefix :
         {QStringLiteral("ChildA"), QStringLiteral("ChildB"), QStringLiteral("Parent")})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(*reread.read<int>(kProduct, prefix + QString::number(i)), i)
                << prefix.toStdString() << i;
}

struct DamageCase {
    const char *name;
    // Bytes that must fail to parse as a store.
    QByteArray text;
};

class RegistryDamageTest : public RegistryTest, public ::testing::WithParamInterface<DamageCase> {};

// A file that does not parse is kept under another name, reported once, and the store
// starts empty; nothing of it is overwritten.
TEST_P(RegistryDamageTest, KeepsDamagedFileAsideAndGoesOn) {
    test::writeFile(store(), GetParam().text);
    // Opening the damaged store moves the file aside.
    Registry registry;
    EXPECT_FALSE(registry.keyExists(kProduct));
    const QStringList damaged = damagedFiles();
    // Exactly one file is set aside; it holds the damaged bytes unchanged, and the store's own
    // name is free again.
    ASSERT_EQ(damaged.size(), 1);
    const QString aside = QFileInfo(store()).absolutePath() + u'/' + damaged.first();
    EXPECT_EQ(test::readFile(aside), GetParam().text);
    EXPECT_FALSE(QFileInfo::exists(store()));
    // The report names both the store and where its contents went; taking it empties it, so the
    // second take gives an empty text.
    const QString report = Registry::takeDamageReport();
    EXPECT_TRUE(report.contains(store())) << report.toStdString();
    EXPECT_TRUE(report.contains(aside)) << report.toStdString();
    EXPECT_EQ(Registry::takeDamageReport(), QString());

    // After the move the store behaves as a fresh empty one and takes writes.
    ASSERT_TRUE(registry.createKey(kProduct));
    registry.write(kProduct, QStringLiteral("Flags"), 2);
    EXPECT_EQ(*registry.read<int>(kProduct, QStringLiteral("Flags")), 2);

    // A second damaged file in the same second gets a name of its own.
    test::writeFile(store(), GetParam().text + "x");
    Registry again;
    EXPECT_FALSE(again.keyExists(kProduct));
    // The first aside file is neither reused nor overwritten: a second name appears, and the first
    // still holds the original bytes.
    ASSERT_EQ(damagedFiles().size(), 2);
    EXPECT_EQ(test::readFile(aside), GetParam().text);
}

// Each case breaks one rule of the form: for example a dword of nine hex digits does not fit 32
// bits, \d is not an escape the quoted text allows, a continuation backslash on the last line has
// nothing to continue, a doubled backslash in a key path makes an empty key name, and an unquoted
// Flags=2 is neither a section, a value nor a comment.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryDamageTest,
    ::testing::Values(
        DamageCase{"no_header",
                   "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n\"Flags\"=dword:2\r\n"},
        DamageCase{"binary_garbage", QByteArray("\x00\x01\x02\xff\xfe\xfd", 6)},
        DamageCase{"not_utf8", "Windows Registry Editor Version "
                               "5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"\x95\x5c\"\r\n"},
        DamageCase{"value_outside_key",
                   "Windows Registry Editor Version 5.00\r\n\"a\"=dword:1\r\n"},
        DamageCase{
            "unterminated_text",
            "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"x\r\n"},
        DamageCase{"bad_escape", "Windows Registry Editor Version "
                                 "5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"C:\\dir\"\r\n"},
        DamageCase{"bad_dword", "Windows Registry Editor Version "
                                "5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=dword:123456789\r\n"},
        DamageCase{"bad_hex", "Windows Registry Editor Version "
                              "5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=hex:01,zz\r\n"},
        DamageCase{"continuation_at_end", "Windows Registry Editor Version "
                                          "5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=hex:01,\\\r\n"},
        DamageCase{"open_section",
                   "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A\r\n"},
        DamageCase{"empty_key_name",
                   "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\\\A]\r\n"},
        DamageCase{
            "stray_line",
            "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\nFlags=2\r\n"}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RegistryTest, DamageFoundByAWriteIsKeptToo) {
    test::writeFile(store(), "garbage\r\n");
    // The store path is passed explicitly here, where most tests rely on the default.
    Registry registry(store());
    // Opening with canCreate reads first; either way the write must not replace the file.
    ASSERT_TRUE(registry.createKey(kProduct));
    registry.write(kProduct, QStringLiteral("Flags"), 2);
    // The garbage was moved aside before the write, so exactly one damaged file exists and it
    // holds the original bytes.
    ASSERT_EQ(damagedFiles().size(), 1);
    EXPECT_EQ(test::readFile(QFileInfo(store()).absolutePath() + u'/' + damagedFiles().first()),
              QByteArray("garbage\r\n"));
    EXPECT_FALSE(Registry::takeDamageReport().isEmpty());
}

TEST_F(RegistryTest, EmptyFileIsAnEmptyStore) {
    // Zero bytes are not damage: no header is needed, nothing is moved aside and nothing is
    // reported.
    test::writeFile(store(), QByteArray());
    Registry registry;
    EXPECT_FALSE(registry.keyExists(kProduct));
    EXPECT_TRUE(damagedFiles().isEmpty());
    EXPECT_EQ(Registry::takeDamageReport(), QString());
}

// A store that cannot be read must never be replaced by one holding only the new value.
TEST_F(RegistryTest, UnreadableStoreIsNotOverwritten) {
    ASSERT_TRUE(QDir().mkpath(store())); // a folder where the file should be
    Registry registry;
    EXPECT_FALSE(registry.keyExists(kProduct));
    // The store exists but cannot be read, so createKey throws rather than creating a file holding
    // only the new key.
    EXPECT_THROW(registry.createKey(kProduct), RegistryError);
    EXPECT_TRUE(QFileInfo(store()).isDir());
}

// File operations whose opening of the store fails as the system would.
class RefusingOps final : public FileOps {
public:
    // error is an errno value; every openRead fails with it, so a test can make the system refuse
    // the store without changing real permissions.
    explicit RefusingOps(int error) : m_error(error) {}
    // Only openRead is replaced; the other operations come from FileOps.
    Result<int> openRead(const Path &) override { return failure(m_error); }

private:
    int m_error;
};

struct UnreadableCase {
    const char *name;
    // The errno the open fails with: EISDIR, EACCES or EIO in the cases below.
    int error;
    bool folderInPlace; // a real folder where the file should be; else the open is refused
};

class RegistryUnreadableTest : public RegistryTest,
                               public ::testing::WithParamInterface<UnreadableCase> {};

// A store that exists but cannot be read is reported once with the system's reason, reads as
// empty, and is never replaced: a write fails with the same reason.
TEST_P(RegistryUnreadableTest, IsReportedOnceAndNeverWritten) {
    const UnreadableCase &c = GetParam();
    const QByteArray stored =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n\"CodePage\"=dword:0000fde9\r\n\r\n";
    // With folderInPlace the real folder makes the open fail by itself; otherwise a readable file
    // is written and RefusingOps refuses it, so its bytes can be compared afterwards.
    if (c.folderInPlace)
        ASSERT_TRUE(QDir().mkpath(store()));
    else
        test::writeFile(store(), stored);
    RefusingOps refusing(c.error);
    // Each call makes a new Registry, so the second keyExists below comes from a new instance and
    // shows that the report is not made again.
    const auto open = [&]() {
        return c.folderInPlace ? std::make_unique<Registry>(store())
                               : std::make_unique<Registry>(store(), refusing);
    };
    // errorText gives the system's text for the errno, which both the report and the exception
    // must contain.
    const QString reason = FileOps::errorText(c.error);

    EXPECT_FALSE(open()->keyExists(kProduct));
    const QString report = Registry::takeDamageReport();
    EXPECT_TRUE(report.contains(store())) << report.toStdString();
    EXPECT_TRUE(report.contains(reason)) << report.toStdString() << " / " << reason.toStdString();
    EXPECT_FALSE(open()->keyExists(kProduct));
    EXPECT_EQ(Registry::takeDamageReport(), QString()); // once

    auto registry = open();
    // Either createKey or write may be the call that throws; both sit inside the try.
    try {
        registry->createKey(kProduct);
        registry->write(kProduct, QStringLiteral("CodePage"), 932);
        ADD_FAILURE() << "the write went through";
    } catch (const RegistryError &e) {
        EXPECT_TRUE(e.message().contains(store())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(reason)) << e.message().toStdString();
    }
    // The store is left as it was: the folder still a folder, the file byte for byte the stored
    // text.
    if (c.folderInPlace) {
        EXPECT_TRUE(QFileInfo(store()).isDir());
    } else {
        EXPECT_EQ(storeText(), stored);
    }
    // A store that could not be read is not treated as damaged, so nothing is moved aside.
    EXPECT_TRUE(damagedFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Errors, RegistryUnreadableTest,
                         ::testing::Values(UnreadableCase{"folder_in_place", EISDIR, true},
                                           UnreadableCase{"permission_denied", EACCES, false},
                                           UnreadableCase{"input_output_error", EIO, false}),
                         [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RegistryTest, WriteFailureThrows) {
    // A plain file named blocker stands where the store's folder would be, so the store can never
    // be created.
    test::writeFile(m_home.path() + QStringLiteral("/blocker"), "a file, not a folder");
    Registry registry(m_home.path() + QStringLiteral("/blocker/registry.reg"));
    // Reading a store that cannot exist gives no key and no exception; only the calls that write
    // throw.
    EXPECT_FALSE(registry.keyExists(kProduct));
    EXPECT_THROW(registry.createKey(kProduct), RegistryError);
    EXPECT_THROW(registry.write(kProduct, QStringLiteral("Flags"), 1), RegistryError);
}

// The regedit text of the product key holding `count` values of every kind the store writes,
// in the form the store itself writes, so a round trip must give it back byte for byte.
QByteArray manyValuesText(int count) {
    // The first three sections are the canonical text of the product key and its two parents.
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Drosk]\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n";
    // About 40 bytes per value line, reserved up front for the whole run.
    text.reserve(qsizetype(count) * 40);
    for (int i = 0; i < count; ++i) {
        // Values cycle through three kinds: i = 0 gives "Text0"="値 0", i = 1 gives
        // "Ä1"=dword:00000001, i = 2 gives "bin2"=hex:02; i = 250 gives dword:000000fa padded to
        // eight digits, and i = 257 gives hex:01, since only the low byte is kept.
        switch (i % 3) {
        case 0:
            text += "\"Text" + QByteArray::number(i) + "\"=\"" +
                    QStringLiteral("値 %1").arg(i).toUtf8() + "\"\r\n";
            break;
        case 1:
            text += "\"Ä" + QByteArray::number(i) +
                    "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\r\n";
            break;
        default:
            text += "\"bin" + QByteArray::number(i) +
                    "\"=hex:" + QByteArray::number(i & 0xff, 16).rightJustified(2, '0') + "\r\n";
            break;
        }
    }
    // The blank line that closes the product key's section, as the serializer writes it.
    text += "\r\n";
    return text;
}

// Large stores read and write back exactly: every value in its place, found by name without
// regard to case, and a write adds one line and changes nothing else.
TEST_F(RegistryTest, AQuarterMillionValuesRoundTripExactly) {
    constexpr int kCount = 250000;
    const QByteArray text = manyValuesText(kCount);
    // normalizeStoreText giving the input back unchanged proves manyValuesText is already
    // canonical, so the byte comparisons with the store below are fair.
    EXPECT_EQ(Registry::normalizeStoreText(text), std::optional<QByteArray>(text));
    test::writeFile(store(), text);

    Registry registry;
    ASSERT_TRUE(registry.keyExists(kProduct));
    const QStringList names = registry.valueNames(kProduct);
    ASSERT_EQ(names.size(), kCount);
    // Names stay in file order, not sorted: index 0 is Text0, and the last, 249999, with 249999 %
    // 3 = 0, is Text249999.
    EXPECT_EQ(names.at(0), QStringLiteral("Text0"));
    EXPECT_EQ(names.at(1), QString::fromUtf8("Ä1"));
    EXPECT_EQ(names.at(kCount - 1), QStringLiteral("Text249999"));
    // A step of 997 reaches all three kinds: 0 % 3 = 0, 997 % 3 = 1, 1994 % 3 = 2, and so on.
    for (int i = 0; i < kCount; i += 997) {
        switch (i % 3) {
        case 0:
            EXPECT_EQ(*registry.read<QString>(kProduct, QStringLiteral("TEXT%1").arg(i)),
                      QString::fromUtf8("値 %1").arg(i))
                << i;
            break;
        case 1:
            // ä looks up a value named Ä, so matching without case must reach beyond ASCII.
            EXPECT_EQ(*registry.read<int>(kProduct, QString::fromUtf8("ä%1").arg(i)), i) << i;
            break;
        default:
            EXPECT_EQ(*registry.read<QByteArray>(kProduct, QStringLiteral("BIN%1").arg(i)),
                      QByteArray(1, char(i & 0xff)))
                << i;
            break;
        }
    }

    registry.write(kProduct, QStringLiteral("text0"), 7); // replaces the first value in its place
    registry.write(kProduct, QStringLiteral("Added"), 1); // a new one goes last
    QByteArray expected = text;
    // Only the Text0 line changes: a value of another type keeps its position and its first
    // spelling.
    expected.replace("\"Text0\"=\"" + QString::fromUtf8("値 0").toUtf8() + "\"\r\n",
                     "\"Text0\"=dword:00000007\r\n");
    // size() - 2 is just before the final CRLF that closes the section, so the new value becomes
    // the section's last line.
    expected.insert(expected.size() - 2, "\"Added\"=dword:00000001\r\n");
    EXPECT_EQ(storeText(), expected);

    // Removing both again deletes just their lines and leaves the rest byte for byte.
    EXPECT_TRUE(registry.removeValue(kProduct, QStringLiteral("ADDED")));
    EXPECT_TRUE(registry.removeValue(kProduct, QStringLiteral("TEXT0")));
    EXPECT_EQ(storeText(), QByteArray(expected)
                               .replace("\"Text0\"=dword:00000007\r\n", "")
                               .replace("\"Added\"=dword:00000001\r\n", ""));
}

// Removing most values of a key, one at a time, keeps the rest in their order and findable.
TEST(RegistryText, RemovalsKeepTheOrderOfTheRest) {
    // The input has no blank line after the header; the canonical expected text does.
    QByteArray text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n";
    QByteArray expected = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n";
    for (int i = 0; i < 100; ++i)
        text += "\"v" + QByteArray::number(i) + "\"=dword:1\r\n";
    // For i % 10 == 3 the value is kept, giving v3, v13, ..., v93; every other value is deleted by
    // =- under an upper-case V, which still matches the lower-case name.
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 3)
            expected += "\"v" + QByteArray::number(i) + "\"=dword:00000002\r\n";
        else
            text += "\"V" + QByteArray::number(i) + "\"=-\r\n";
    }
    // Writing the kept values again as dword:2 replaces them in place, so expected lists each
    // once, in the original order, with the first spelling v and the value padded to 00000002.
    for (int i = 3; i < 100; i += 10)
        text += "\"V" + QByteArray::number(i) + "\"=dword:2\r\n";
    expected += "\r\n";
    EXPECT_EQ(Registry::normalizeStoreText(text), std::optional<QByteArray>(expected));
}

// A write that fails half-way (the file size limit holds for root too, as a full disk would)
// gives the system's reason and leaves the store as it was.
TEST_F(RegistryTest, AFailedWriteGivesTheSystemsReason) {
    Registry registry;
    ASSERT_TRUE(registry.createKey(kProduct));
    registry.write(kProduct, QStringLiteral("Flags"), 2);
    const QByteArray before = storeText();
    // The current limit is saved so it can be restored before any assertion that could end the
    // test early.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, writing past the limit fails with EFBIG instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // 4096 bytes is far below the new file: 10000 bytes as comma-separated hex pairs take about
    // 30000 characters.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
        registry.write(kProduct, QStringLiteral("ToolBar"), QByteArray(10000, '\1'));
    } catch (const RegistryError &e) {
        message = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(message.contains(store())) << message.toStdString();
    // The message ends with the system's text for EFBIG, after the store's path.
    EXPECT_TRUE(message.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << message.toStdString();
    EXPECT_EQ(storeText(), before);
}

TEST(RegistryText, NormalizeGivesTheCanonicalForm) {
    // The input has LF line ends, no section for the parent A, and the dword as a single digit.
    const std::optional<QByteArray> text =
        Registry::normalizeStoreText("Windows Registry Editor Version "
                                     "5.00\n[HKEY_CURRENT_USER\\A\\B]\n\"x\"=dword:a\n@=\"d\"\n");
    ASSERT_TRUE(text.has_value());
    // Normalizing adds a blank line after the header and after each section, a section for the
    // parent A, eight-digit dword text and CRLF line ends; @ stays the default value's form.
    EXPECT_EQ(
        *text,
        QByteArray("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\r\n"
                   "[HKEY_CURRENT_USER\\A\\B]\r\n\"x\"=dword:0000000a\r\n@=\"d\"\r\n\r\n"));
    QString error;
    // The third line of the text, bad, is no value line, so the result is empty and the error text
    // starts with that line's number.
    EXPECT_EQ(
        Registry::normalizeStoreText("Windows Registry Editor Version 5.00\n[X]\nbad\n", &error),
        std::nullopt);
    EXPECT_TRUE(error.startsWith(QStringLiteral("3 行目"))) << error.toStdString();
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The text form on its own: what a file parses to, written out again, or where it fails.
struct FormatCase {
    const char *name;
    QByteArray text;
    QByteArray written; // empty: does not parse
    // The exact describe() text expected when the text fails to parse; unused when it parses.
    QString error;
};

class RegistryFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RegistryFormatTest, ParsesAndSerializes) {
    const FormatCase &c = GetParam();
    // parse fills top, the root key holding the whole tree, or fills error when it fails.
    regformat::Key top;
    regformat::ParseError error;
    const bool parsed = regformat::parse(c.text, top, &error);
    // A non-empty written field marks a case that must parse.
    EXPECT_EQ(parsed, !c.written.isEmpty());
    if (parsed)
        EXPECT_EQ(regformat::serialize(top), c.written);
    else
        EXPECT_EQ(regformat::describe(error), c.error);
}

// REGEDIT4 is accepted as a header and written back as the version 5.00 header; values keep file
// order while keys are sorted without case; an empty text parses to the header alone; each failure
// names the line it is on.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFormatTest,
    ::testing::Values(
        FormatCase{"empty", "", "Windows Registry Editor Version 5.00\r\n\r\n", {}},
        FormatCase{"values_keep_their_order",
                   "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"b\"=dword:2\n\"a\"=\"x\"\n",
                   "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                   "\"b\"=dword:00000002\r\n\"a\"=\"x\"\r\n\r\n",
                   {}},
        FormatCase{"keys_sort_without_case",
                   "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\b]\n"
                   "[HKEY_CURRENT_USER\\A]\n",
                   "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\r\n"
                   "[HKEY_CURRENT_USER\\b]\r\n\r\n",
                   {}},
        FormatCase{"no_header",
                   "[HKEY_CURRENT_USER\\A]\n",
                   {},
                   QStringLiteral("1 行目: 見出し行 \"Windows Registry Editor Version 5.00\" "
                                  "がありません")},
        FormatCase{"bad_value",
                   "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n"
                   "\"a\"=dword:xyz\n",
                   {},
                   QStringLiteral("3 行目: 値の行を解釈できません")}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace velmora

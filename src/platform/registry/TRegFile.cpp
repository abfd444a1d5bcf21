/*
 * Turns registry text into a list of keys with their values and back again, and answers path
 * lookups on that list. Parse works line by line and makes its keys through EnsureKey, which
 * appends a key and has Index enter it in three hashes. FindKey, KeyExists, StoredPath and
 * SubKeyNames fold the path they are given and look it up there. The hashes hold positions in
 * Keys, so DeleteTree, which shifts those positions, has Reindex rebuild them. Serialize needs no
 * index: it sorts pointers to the keys and writes them out.
 */
#include "platform/registry/TRegFile.h"

#include "platform/registry/ERegistryException.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {
const QString Header5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Header4 = QStringLiteral("REGEDIT4");
const QStringList RootNames = {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
                               QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
                               QStringLiteral("HKEY_CURRENT_CONFIG")};

// Keeps just the file name, for error messages; the caller holds the position and line number, so
// one parser serves the whole file.
class TParser {
public:
    TParser(const QString& AFileName) : FFileName(AFileName) {}

    [[noreturn]] void Fail(int ALine, const QString& AWhat) const
    {
        throw ERegistryException(QStringLiteral("Registry file '%1', line %2: %3").arg(FFileName).arg(ALine).arg(AWhat));
    }

    // A quoted string starting at APos (on the quote); APos ends after the closing quote.
    QString QuotedString(const QString& ALine, qsizetype& APos, int ALineNo) const
    {
        // Text is copied in runs between escapes. For "C:\\x" the first backslash copies C: and
        // starts a new run on the second one, so the closing quote adds \x and the result is C:\x.
        QString Result;
        const QStringView Line(ALine);
        qsizetype Run = APos + 1; // where the text not yet copied starts
        for (qsizetype I = Run; I < Line.size(); ++I) {
            const QChar C = Line[I];
            if (C == QLatin1Char('"')) {
                Result += Line.sliced(Run, I - Run);
                APos = I + 1;
                return Result;
            }
            if (C == QLatin1Char('\\')) {
                // A backslash at the very end has nothing to escape, so the string counts as
                // unterminated.
                if (I + 1 >= Line.size())
                    break;
                // regedit escapes only \ and ": the next character is itself
                Result += Line.sliced(Run, I - Run);
                // The new run begins on the escaped character and the loop then steps past it, so
                // an escaped quote does not end the string.
                Run = ++I;
            }
        }
        Fail(ALineNo, QStringLiteral("unterminated string"));
    }

    // The bytes of "hex:"-like data ("01,02,...").
    QByteArray HexBytes(const QString& AText, int ALineNo) const
    {
        QByteArray Bytes;
        const QString Compact = QString(AText).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        // Splitting empty text would give one empty part, which fails below as a bad byte; data
        // with no bytes is valid.
        if (Compact.isEmpty())
            return Bytes;
        for (const QString& Part : Compact.split(QLatin1Char(','))) {
            bool Ok = false;
            const uint B = Part.toUInt(&Ok, 16);
            // Two characters at most keep the number within one byte. A single digit is accepted,
            // while the empty part left by a trailing comma fails.
            if (!Ok || Part.size() > 2)
                Fail(ALineNo, QStringLiteral("bad hex byte '%1'").arg(Part));
            Bytes.append(char(B));
        }
        return Bytes;
    }

private:
    QString FFileName;
};

QString Escaped(const QString& AText)
{
    QString Result;
    Result.reserve(AText.size() + 2);
    for (QChar C : AText) {
        if (C == QLatin1Char('\\') || C == QLatin1Char('"'))
            Result += QLatin1Char('\\');
        Result += C;
    }
    return Result;
}

// A line break inside quotes would be cut in two when Parse splits the text into lines. Tabs and
// NULs count as control characters here too.
bool NeedsHex(const QString& AText)
{
    return std::any_of(AText.begin(), AText.end(), [](QChar C) { return C.unicode() < 0x20; });
}

// Each code unit is written low byte first, and a terminating NUL is added that Parse takes off
// again: "A" becomes hex(1):41,00,00,00.
QString Hex1(const QString& AText)
{
    QStringList Parts;
    for (QChar C : AText + QChar(0)) {
        Parts << QStringLiteral("%1").arg(C.unicode() & 0xFF, 2, 16, QLatin1Char('0'));
        Parts << QStringLiteral("%1").arg(C.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("hex(1):") + Parts.join(QLatin1Char(','));
}

// The folded forms of APath's first part, first two parts, ... joined by
// backslashes (no part holds one): the forms the indexes are keyed by.
QStringList FoldedPrefixes(const QStringList& APath)
{
    QStringList Result;
    Result.reserve(APath.size());
    QString Prefix;
    for (qsizetype I = 0; I < APath.size(); ++I) {
        if (I > 0)
            Prefix += QLatin1Char('\\');
        Prefix += TRegFile::Folded(APath[I]);
        Result << Prefix;
    }
    return Result;
}

QString FoldedPath(const QStringList& APath)
{
    // An empty path gives empty text, the entry under which Index lists the root names.
    const QStringList Prefixes = FoldedPrefixes(APath);
    return Prefixes.isEmpty() ? QString() : Prefixes.last();
}

// A key with more values than this finds them by a hash while it is read.
constexpr qsizetype ManyValues = 8;
} // namespace

QString TRegFile::Folded(QStringView AName)
{
    // QString::toCaseFolded would not do: it folds some characters into
    // several (full folding), which QString::compare does not.
    QString Result(AName.size(), Qt::Uninitialized);
    // Each step writes as many code units as it reads, so the uninitialized buffer is filled
    // exactly and the length never changes.
    QChar* Out = Result.data();
    for (qsizetype I = 0; I < AName.size(); ++I) {
        const char16_t C = AName[I].unicode();
        if (C < 0x80) {
            *Out++ = QChar(C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C);
        } else if (QChar::isHighSurrogate(C) && I + 1 < AName.size() && QChar::isLowSurrogate(AName[I + 1].unicode())) {
            const char16_t Low = AName[++I].unicode();
            const char32_t F = QChar::toCaseFolded(QChar::surrogateToUcs4(C, Low));
            // A fold that would turn a surrogate pair into a single unit is not applied; the pair
            // stays as it was, which keeps the length.
            const bool Pair = QChar::requiresSurrogates(F);
            *Out++ = QChar(Pair ? QChar::highSurrogate(F) : C);
            *Out++ = QChar(Pair ? QChar::lowSurrogate(F) : Low);
        } else {
            const char32_t F = QChar::toCaseFolded(char32_t(C));
            *Out++ = QChar(QChar::requiresSurrogates(F) ? C : char16_t(F));
        }
    }
    return Result;
}

QStringList TRegFile::SplitPath(const QString& APath) { return APath.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool TRegFile::SamePath(const QStringList& A, const QStringList& B) { return A.size() == B.size() && IsUnder(A, B); }

// Comparing whole parts keeps "AB" from counting as a key below "A". Every path lies under an
// empty AParent.
bool TRegFile::IsUnder(const QStringList& APath, const QStringList& AParent)
{
    if (APath.size() < AParent.size())
        return false;
    for (qsizetype I = 0; I < AParent.size(); ++I)
        if (APath[I].compare(AParent[I], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

TRegFile TRegFile::Parse(const QByteArray& ABytes, const QString& AFileName)
{
    TParser P(AFileName);
    TRegFile File;
    QByteArray Bytes = ABytes;
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        Bytes.remove(0, 3);
    // A line feed byte never occurs inside a multi-byte UTF-8 character, so the raw bytes can be
    // split first and each line decoded by itself.
    const QList<QByteArray> RawLines = Bytes.split('\n');
    bool HeaderSeen = false;
    // An index rather than a pointer, because EnsureKey may move the keys in memory when it
    // appends one.
    qsizetype Current = -1; // index into File.Keys
    // Per key of many values, their folded names -> their places in Values,
    // so that such a key is read in linear time.
    QList<QHash<QString, qsizetype>> ValueAt;
    for (qsizetype L = 0; L < RawLines.size(); ++L) {
        // Stays at the first line of a value while L moves over its continuation lines, so an
        // error in a continuation names the line where the value began.
        const int LineNo = int(L + 1);
        auto Decode = [&](QByteArray Raw) {
            if (Raw.endsWith('\r'))
                Raw.chop(1);
            QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString Text = Utf8.decode(Raw);
            if (Utf8.hasError())
                P.Fail(LineNo, QStringLiteral("the text is not UTF-8"));
            return Text;
        };
        QString Line = Decode(RawLines[L]);
        const QString Trimmed = Line.trimmed();
        if (Trimmed.isEmpty() || Trimmed.startsWith(QLatin1Char(';')))
            continue;
        // The first line that is neither blank nor a comment must be the header. Text without any
        // such line gives an empty registry, not an error.
        if (!HeaderSeen) {
            if (Trimmed != Header5 && Trimmed != Header4)
                P.Fail(LineNo, QStringLiteral("expected \"%1\"").arg(Header5));
            HeaderSeen = true;
            continue;
        }
        if (Trimmed.startsWith(QLatin1Char('['))) {
            if (!Trimmed.endsWith(QLatin1Char(']')) || Trimmed.startsWith(QLatin1String("[-")))
                P.Fail(LineNo, QStringLiteral("expected a key name in brackets"));
            const QStringList Path = SplitPath(Trimmed.mid(1, Trimmed.size() - 2));
            if (Path.isEmpty() || !RootNames.contains(Path.first(), Qt::CaseInsensitive))
                P.Fail(LineNo, QStringLiteral("unknown root key '%1'").arg(Path.value(0)));
            // A section that appears twice, in whatever case, goes on filling the key made the
            // first time.
            TRegKey& Key = File.EnsureKey(Path);
            Current = &Key - File.Keys.data();
            continue;
        }
        // A value line: "name"=data or @=data.
        QString Name;
        // Marks how far the line has been read; QuotedString moves it past the closing quote.
        // After @ the name stays empty, which stands for the default value.
        qsizetype Pos = 0;
        if (Trimmed.startsWith(QLatin1Char('"'))) {
            Name = P.QuotedString(Trimmed, Pos, LineNo);
        } else if (Trimmed.startsWith(QLatin1Char('@'))) {
            Pos = 1;
        } else {
            P.Fail(LineNo, QStringLiteral("expected \"name\"=\"value\" or [key]"));
        }
        while (Pos < Trimmed.size() && Trimmed[Pos].isSpace())
            ++Pos;
        if (Pos >= Trimmed.size() || Trimmed[Pos] != QLatin1Char('='))
            P.Fail(LineNo, QStringLiteral("expected '=' after the value name"));
        ++Pos;
        while (Pos < Trimmed.size() && Trimmed[Pos].isSpace())
            ++Pos;
        if (Current < 0)
            P.Fail(LineNo, QStringLiteral("a value before the first key"));
        TRegValue Value;
        Value.Name = Name;
        if (Pos < Trimmed.size() && Trimmed[Pos] == QLatin1Char('"')) {
            Value.Data = P.QuotedString(Trimmed, Pos, LineNo);
            if (!Trimmed.mid(Pos).trimmed().isEmpty())
                P.Fail(LineNo, QStringLiteral("unexpected text after the value"));
        } else {
            QString Data = Trimmed.mid(Pos);
            // hex data continues on the next lines after a trailing backslash
            while (Data.endsWith(QLatin1Char('\\'))) {
                Data.chop(1);
                // Moving the outer loop's own counter keeps a continuation line from being read
                // again as a line of its own. "hex:01,\" followed by "  02" becomes "hex:01,02".
                if (++L >= RawLines.size())
                    P.Fail(LineNo, QStringLiteral("the value continues past the end of the file"));
                Data += Decode(RawLines[L]).trimmed();
            }
            const int Colon = int(Data.indexOf(QLatin1Char(':')));
            const QString Type = Colon < 0 ? Data : Data.left(Colon);
            static const QRegularExpression Types(QStringLiteral("^(dword|hex|hex\\([0-9a-fA-F]+\\))$"));
            // Tested before the type, since a lone "-" has no colon and would otherwise get the
            // general message.
            if (Data == QLatin1String("-"))
                P.Fail(LineNo, QStringLiteral("value deletions are not supported"));
            if (Colon < 0 || !Types.match(Type).hasMatch())
                P.Fail(LineNo, QStringLiteral("expected a value after '='"));
            const QString Payload = Data.mid(Colon + 1);
            if (Type == QLatin1String("dword")) {
                bool Ok = false;
                // The number itself is dropped: the call only proves that the text is hexadecimal.
                // What is kept is the text with its "dword:" prefix, ready for Serialize to write
                // back.
                Payload.toUInt(&Ok, 16);
                if (!Ok || Payload.size() != 8)
                    P.Fail(LineNo, QStringLiteral("bad dword value '%1'").arg(Payload));
                Value.IsString = false;
                Value.Raw = Data;
            } else {
                // Decoded for every hex type, so bad bytes are refused even where only the text is
                // kept. That text is the joined form, so continued data is written back on one
                // line.
                const QByteArray Bin = P.HexBytes(Payload, LineNo);
                if (Type == QLatin1String("hex(1)") || Type == QLatin1String("hex(2)")) {
                    // Every code unit is text (a leading U+FEFF too); the one
                    // terminating NUL is not, so what Serialize writes reads back
                    // as the same string.
                    QString Text(reinterpret_cast<const QChar*>(Bin.constData()), Bin.size() / 2);
                    // The bytes 41,00,00,00 make "A" and a NUL, and "A" remains. Text stored
                    // without a terminator is left whole.
                    if (Text.endsWith(QChar(0)))
                        Text.chop(1);
                    Value.Data = Text;
                } else {
                    Value.IsString = false;
                    Value.Raw = Data;
                }
            }
        }
        TRegKey& Key = File.Keys[Current];
        TRegValue* Old = nullptr;
        // Short keys are scanned directly. With eight values present, the ninth is the first to go
        // through the hash.
        if (Key.Values.size() < ManyValues) {
            Old = FindValue(Key, Name);
        } else {
            if (ValueAt.size() <= Current)
                ValueAt.resize(Current + 1);
            QHash<QString, qsizetype>& At = ValueAt[Current];
            // An empty hash means the key has just reached the limit, so the values read so far
            // are entered once; later ones are added as they come.
            if (At.isEmpty())
                for (qsizetype I = 0; I < Key.Values.size(); ++I)
                    At.insert(Folded(Key.Values[I].Name), I);
            const QString FoldedName = Folded(Name);
            // A new name is entered with the current count as its place, which is where the append
            // below puts it.
            if (const auto It = At.constFind(FoldedName); It != At.cend())
                Old = &Key.Values[*It];
            else
                At.insert(FoldedName, Key.Values.size());
        }
        // A repeated name replaces the earlier value where it stands, spelling included, so the
        // last one in the file wins.
        if (Old)
            *Old = Value;
        else
            Key.Values << Value;
    }
    return File;
}

QByteArray TRegFile::Serialize() const
{
    // Keys in case-insensitive order of their paths, part by part: folded
    // once, compared as plain text.
    struct TSortKey {
        // The pointers into Keys hold because nothing is added or removed while the text is built.
        QStringList Folded;
        const TRegKey* Key;
    };
    std::vector<TSortKey> Sorted;
    Sorted.reserve(size_t(Keys.size()));
    for (const TRegKey& K : Keys) {
        QStringList Parts;
        Parts.reserve(K.Path.size());
        for (const QString& Part : K.Path)
            Parts << Folded(Part);
        Sorted.push_back(TSortKey{Parts, &K});
    }
    // Comparing part by part keeps a key next to its subkeys: A, A\C, "A B". As joined text "A B"
    // would fall between A and A\C, since a space sorts before a backslash.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const TSortKey& A, const TSortKey& B) {
        return std::lexicographical_compare(A.Folded.begin(), A.Folded.end(), B.Folded.begin(), B.Folded.end());
    });
    QString Text = Header5 + QStringLiteral("\r\n");
    for (const TSortKey& S : Sorted) {
        const TRegKey* K = S.Key;
        Text += QStringLiteral("\r\n[") + K->Path.join(QLatin1Char('\\')) + QStringLiteral("]\r\n");
        for (const TRegValue& V : K->Values) {
            Text += V.Name.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + Escaped(V.Name) + QLatin1Char('"');
            Text += QLatin1Char('=');
            // Raw already carries its type prefix, so it goes out without quotes or escapes.
            if (!V.IsString)
                Text += V.Raw;
            else if (NeedsHex(V.Data))
                Text += Hex1(V.Data);
            else
                Text += QLatin1Char('"') + Escaped(V.Data) + QLatin1Char('"');
            Text += QStringLiteral("\r\n");
        }
    }
    return Text.toUtf8();
}

TRegKey* TRegFile::FindKey(const QStringList& APath)
{
    // Only keys with a section of their own are found. One that exists just through its subkeys
    // gives null here, although KeyExists is true for it. The pointer holds until keys are added
    // or removed.
    const auto It = FKeyAt.constFind(FoldedPath(APath));
    return It == FKeyAt.cend() ? nullptr : &Keys[*It];
}

bool TRegFile::KeyExists(const QStringList& APath) const
{
    // The empty path has no entry in FPartCase; it stands above the roots and exists once there is
    // any key.
    if (APath.isEmpty())
        return !Keys.isEmpty();
    return FPartCase.contains(FoldedPath(APath));
}

QStringList TRegFile::StoredPath(const QStringList& APath) const { return Spelt(APath, FoldedPrefixes(APath)); }

QStringList TRegFile::Spelt(const QStringList& APath, const QStringList& AFolded) const
{
    // With HKEY_USERS\Soft stored, hkey_users\SOFT\New comes back as HKEY_USERS\Soft\New.
    QStringList Path = APath;
    for (qsizetype I = 0; I < Path.size(); ++I) {
        const auto It = FPartCase.constFind(AFolded[I]);
        if (It == FPartCase.cend())
            break; // no key lies here, nor deeper
        Path[I] = *It;
    }
    return Path;
}

TRegKey& TRegFile::EnsureKey(const QStringList& APath)
{
    const QStringList Prefixes = FoldedPrefixes(APath);
    // Keys above the new one get no section; they exist through the entries Index makes. The
    // returned reference may dangle after the next key is added.
    if (const auto It = FKeyAt.constFind(Prefixes.isEmpty() ? QString() : Prefixes.last()); It != FKeyAt.cend())
        return Keys[*It];
    // A key made below an existing one takes the case its parents have already.
    Keys.append(TRegKey{Spelt(APath, Prefixes), {}});
    Index(Keys.size() - 1, Prefixes);
    return Keys.last();
}

QStringList TRegFile::SubKeyNames(const QStringList& APath) const
{
    // A missing key and a key without subkeys both give an empty list.
    const auto It = FSubKeys.constFind(FoldedPath(APath));
    if (It == FSubKeys.cend())
        return {};
    std::vector<std::pair<QString, QString>> Sorted; // folded, as spelt
    Sorted.reserve(size_t(It->size()));
    for (const QString& Name : *It)
        Sorted.emplace_back(Folded(Name), Name);
    // Names are folded once, not at every comparison. No two subkeys of one key share a folded
    // form, so the spelling never decides the order.
    std::sort(Sorted.begin(), Sorted.end());
    QStringList Names;
    Names.reserve(It->size());
    for (const auto& S : Sorted)
        Names << S.second;
    return Names;
}

bool TRegFile::DeleteTree(const QStringList& APath)
{
    // Sections below APath go even when APath has none of its own.
    if (Keys.removeIf([&](const TRegKey& K) { return IsUnder(K.Path, APath); }) == 0)
        return false;
    // Later keys have moved up, so stored positions are wrong. A parent that existed only through
    // a deleted key disappears as well: with just HKEY_USERS\A\B stored, deleting B also ends A.
    Reindex();
    return true;
}

void TRegFile::Index(qsizetype AIndex, const QStringList& AFolded)
{
    const QStringList& Path = Keys[AIndex].Path;
    for (qsizetype I = 0; I < Path.size(); ++I) {
        // A path already known is listed under its parent too. Skipping it keeps the first
        // spelling and prevents duplicate subkey names.
        if (FPartCase.contains(AFolded[I]))
            continue;
        FPartCase.insert(AFolded[I], Path[I]);
        // For HKEY_USERS\A this files HKEY_USERS under the empty path and A under "hkey_users".
        FSubKeys[I > 0 ? AFolded[I - 1] : QString()] << Path[I];
    }
    FKeyAt.insert(AFolded.isEmpty() ? QString() : AFolded.last(), AIndex);
}

void TRegFile::Reindex()
{
    // All three must be emptied first, because Index skips paths it already knows and would leave
    // those of deleted keys behind.
    FKeyAt.clear();
    FPartCase.clear();
    FSubKeys.clear();
    for (qsizetype I = 0; I < Keys.size(); ++I)
        Index(I, FoldedPrefixes(Keys[I].Path));
}

TRegValue* TRegFile::FindValue(TRegKey& AKey, const QString& AName)
{
    // An empty AName finds the default value. The pointer leads into AKey.Values and may dangle
    // once a value is added or removed.
    for (TRegValue& V : AKey.Values)
        if (V.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &V;
    return nullptr;
}

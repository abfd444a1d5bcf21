#include "platform/registry/TRegFile.h"

#include "platform/registry/ERegistryException.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {
const QString Header5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString Header4 = QStringLiteral("REGEDIT4");
const QStringList RootNames = {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
                               QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
                               QStringLiteral("HKEY_CURRENT_CONFIG")};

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
        QString Result;
        qsizetype I = APos + 1;
        for (; I < ALine.size(); ++I) {
            const QChar C = ALine[I];
            if (C == QLatin1Char('"')) {
                APos = I + 1;
                return Result;
            }
            if (C == QLatin1Char('\\')) {
                if (I + 1 >= ALine.size())
                    break;
                Result += ALine[++I]; // regedit escapes only \ and "
            } else {
                Result += C;
            }
        }
        Fail(ALineNo, QStringLiteral("unterminated string"));
    }

    // The bytes of "hex:"-like data ("01,02,...").
    QByteArray HexBytes(const QString& AText, int ALineNo) const
    {
        QByteArray Bytes;
        const QString Compact = QString(AText).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        if (Compact.isEmpty())
            return Bytes;
        for (const QString& Part : Compact.split(QLatin1Char(','))) {
            bool Ok = false;
            const uint B = Part.toUInt(&Ok, 16);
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

bool NeedsHex(const QString& AText)
{
    return std::any_of(AText.begin(), AText.end(), [](QChar C) { return C.unicode() < 0x20; });
}

QString Hex1(const QString& AText)
{
    QStringList Parts;
    for (QChar C : AText + QChar(0)) {
        Parts << QStringLiteral("%1").arg(C.unicode() & 0xFF, 2, 16, QLatin1Char('0'));
        Parts << QStringLiteral("%1").arg(C.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("hex(1):") + Parts.join(QLatin1Char(','));
}

int ComparePaths(const QStringList& A, const QStringList& B)
{
    for (qsizetype I = 0; I < std::min(A.size(), B.size()); ++I)
        if (int C = A[I].compare(B[I], Qt::CaseInsensitive))
            return C;
    return int(A.size() - B.size());
}
} // namespace

QStringList TRegFile::SplitPath(const QString& APath) { return APath.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

bool TRegFile::SamePath(const QStringList& A, const QStringList& B) { return A.size() == B.size() && IsUnder(A, B); }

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
    const QList<QByteArray> RawLines = Bytes.split('\n');
    bool HeaderSeen = false;
    qsizetype Current = -1; // index into File.Keys
    for (qsizetype L = 0; L < RawLines.size(); ++L) {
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
            TRegKey& Key = File.EnsureKey(Path);
            Current = &Key - File.Keys.data();
            continue;
        }
        // A value line: "name"=data or @=data.
        QString Name;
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
                if (++L >= RawLines.size())
                    P.Fail(LineNo, QStringLiteral("the value continues past the end of the file"));
                Data += Decode(RawLines[L]).trimmed();
            }
            const int Colon = int(Data.indexOf(QLatin1Char(':')));
            const QString Type = Colon < 0 ? Data : Data.left(Colon);
            static const QRegularExpression Types(QStringLiteral("^(dword|hex|hex\\([0-9a-fA-F]+\\))$"));
            if (Data == QLatin1String("-"))
                P.Fail(LineNo, QStringLiteral("value deletions are not supported"));
            if (Colon < 0 || !Types.match(Type).hasMatch())
                P.Fail(LineNo, QStringLiteral("expected a value after '='"));
            const QString Payload = Data.mid(Colon + 1);
            if (Type == QLatin1String("dword")) {
                bool Ok = false;
                Payload.toUInt(&Ok, 16);
                if (!Ok || Payload.size() != 8)
                    P.Fail(LineNo, QStringLiteral("bad dword value '%1'").arg(Payload));
                Value.IsString = false;
                Value.Raw = Data;
            } else {
                const QByteArray Bin = P.HexBytes(Payload, LineNo);
                if (Type == QLatin1String("hex(1)") || Type == QLatin1String("hex(2)")) {
                    // Every code unit is text (a leading U+FEFF too); the one
                    // terminating NUL is not, so what Serialize writes reads back
                    // as the same string.
                    QString Text(reinterpret_cast<const QChar*>(Bin.constData()), Bin.size() / 2);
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
        if (TRegValue* Old = FindValue(Key, Name))
            *Old = Value;
        else
            Key.Values << Value;
    }
    return File;
}

QByteArray TRegFile::Serialize() const
{
    QList<const TRegKey*> Sorted;
    for (const TRegKey& K : Keys)
        Sorted << &K;
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [](const TRegKey* A, const TRegKey* B) { return ComparePaths(A->Path, B->Path) < 0; });
    QString Text = Header5 + QStringLiteral("\r\n");
    for (const TRegKey* K : Sorted) {
        Text += QStringLiteral("\r\n[") + K->Path.join(QLatin1Char('\\')) + QStringLiteral("]\r\n");
        for (const TRegValue& V : K->Values) {
            Text += V.Name.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + Escaped(V.Name) + QLatin1Char('"');
            Text += QLatin1Char('=');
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
    for (TRegKey& K : Keys)
        if (SamePath(K.Path, APath))
            return &K;
    return nullptr;
}

bool TRegFile::KeyExists(const QStringList& APath) const
{
    return std::any_of(Keys.begin(), Keys.end(), [&](const TRegKey& K) { return IsUnder(K.Path, APath); });
}

QStringList TRegFile::StoredPath(const QStringList& APath) const
{
    QStringList Path = APath;
    for (const TRegKey& K : Keys)
        for (qsizetype I = 0; I < std::min(K.Path.size(), Path.size()); ++I) {
            if (K.Path[I].compare(Path[I], Qt::CaseInsensitive) != 0)
                break;
            Path[I] = K.Path[I];
        }
    return Path;
}

TRegKey& TRegFile::EnsureKey(const QStringList& APath)
{
    if (TRegKey* K = FindKey(APath))
        return *K;
    // A key made below an existing one takes the case its parents have already.
    Keys.append(TRegKey{StoredPath(APath), {}});
    return Keys.last();
}

QStringList TRegFile::SubKeyNames(const QStringList& APath) const
{
    QStringList Names;
    for (const TRegKey& K : Keys)
        if (K.Path.size() > APath.size() && IsUnder(K.Path, APath)) {
            const QString& Name = K.Path[APath.size()];
            if (!Names.contains(Name, Qt::CaseInsensitive))
                Names << Name;
        }
    std::sort(Names.begin(), Names.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Names;
}

bool TRegFile::DeleteTree(const QStringList& APath)
{
    return Keys.removeIf([&](const TRegKey& K) { return IsUnder(K.Path, APath); }) > 0;
}

TRegValue* TRegFile::FindValue(TRegKey& AKey, const QString& AName)
{
    for (TRegValue& V : AKey.Values)
        if (V.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &V;
    return nullptr;
}

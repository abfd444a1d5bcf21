#include "platform/db/TAlphaCollation.h"

#include <sqlite3.h>

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A character reduced to its sort keys: Primary (the letter or symbol),
// Accent (0 for the plain form) and Lower (0 lower case or no case, 1 upper).
struct TKeys {
    quint32 Primary;
    quint32 Accent;
    quint32 Upper;
};

// Primary weights: symbols and digits keep their code point (< 0x80); Latin
// letters start at LetterBase with room for the Romanian letters between
// them; everything else sorts after, by code point.
constexpr quint32 LetterBase = 0x100;
constexpr quint32 OtherBase = 0x1000;

constexpr quint32 Letter(char C, int Extra = 0) { return LetterBase + quint32(C - 'a') * 4 + quint32(Extra); }

// Latin-1 Supplement and Latin Extended-A letters folded onto their base
// letter; the Romanian ones get a primary weight of their own.
TKeys LatinKeys(char32_t C)
{
    struct TMap {
        char32_t From, To;
        char Base;
        bool Upper;
    };
    // Ranges of the same base letter; the accent is the offset inside the table.
    static const TMap Map[] = {
        {0xC0, 0xC5, 'a', true}, {0xE0, 0xE5, 'a', false}, {0xC7, 0xC7, 'c', true}, {0xE7, 0xE7, 'c', false},
        {0xC8, 0xCB, 'e', true}, {0xE8, 0xEB, 'e', false}, {0xCC, 0xCF, 'i', true}, {0xEC, 0xEF, 'i', false},
        {0xD1, 0xD1, 'n', true}, {0xF1, 0xF1, 'n', false}, {0xD2, 0xD6, 'o', true}, {0xF2, 0xF6, 'o', false},
        {0xD8, 0xD8, 'o', true}, {0xF8, 0xF8, 'o', false}, {0xD9, 0xDC, 'u', true}, {0xF9, 0xFC, 'u', false},
        {0xDD, 0xDD, 'y', true}, {0xFD, 0xFD, 'y', false}, {0xFF, 0xFF, 'y', false},
    };
    // Romanian letters: ă Ă â Â î Î ș Ș ş Ş ț Ț ţ Ţ.
    switch (C) {
    case 0x0103: return {Letter('a', 1), 0, 0};
    case 0x0102: return {Letter('a', 1), 0, 1};
    case 0x00E2: return {Letter('a', 2), 0, 0};
    case 0x00C2: return {Letter('a', 2), 0, 1};
    case 0x00EE: return {Letter('i', 1), 0, 0};
    case 0x00CE: return {Letter('i', 1), 0, 1};
    case 0x0219: return {Letter('s', 1), 0, 0};
    case 0x0218: return {Letter('s', 1), 0, 1};
    case 0x015F: return {Letter('s', 1), 0, 0};
    case 0x015E: return {Letter('s', 1), 0, 1};
    case 0x021B: return {Letter('t', 1), 0, 0};
    case 0x021A: return {Letter('t', 1), 0, 1};
    case 0x0163: return {Letter('t', 1), 0, 0};
    case 0x0162: return {Letter('t', 1), 0, 1};
    default: break;
    }
    for (const TMap& M : Map)
        if (C >= M.From && C <= M.To)
            return {Letter(M.Base), quint32(C - M.From) + 1 + (C == 0xFF ? 8 : 0), M.Upper ? 1u : 0u};
    if (C >= 0x0100 && C <= 0x017F) {
        // Latin Extended-A pairs upper/lower case at even/odd code points
        // (with a shift in 0x0139..0x0148 and 0x0179..0x017E); the base
        // letter comes from the decomposition, which this table spells out.
        static const char Base[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllll"
                                   "nnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
        const int I = int(C - 0x0100);
        if (I < int(sizeof(Base) - 1)) {
            bool Upper = (I % 2) == 0;
            if ((C >= 0x0139 && C <= 0x0148) || (C >= 0x0179 && C <= 0x017E))
                Upper = !Upper;
            return {Letter(Base[I]), quint32(I) + 16, Upper ? 1u : 0u};
        }
    }
    return {OtherBase + quint32(C), 0, 0};
}

inline TKeys KeysOf(char32_t C)
{
    if (C < 0x80) {
        if (C >= 'a' && C <= 'z')
            return {Letter(char(C)), 0, 0};
        if (C >= 'A' && C <= 'Z')
            return {Letter(char(C - 'A' + 'a')), 0, 1};
        return {quint32(C), 0, 0};
    }
    return LatinKeys(C);
}

// Decodes one UTF-8 character at P (P < End); malformed bytes stand for
// themselves so that every input has an order.
inline char32_t Next(const unsigned char*& P, const unsigned char* End)
{
    const unsigned char B = *P++;
    if (B < 0x80)
        return B;
    int More = 0;
    char32_t C = 0;
    if ((B & 0xE0) == 0xC0) {
        More = 1;
        C = B & 0x1F;
    } else if ((B & 0xF0) == 0xE0) {
        More = 2;
        C = B & 0x0F;
    } else if ((B & 0xF8) == 0xF0) {
        More = 3;
        C = B & 0x07;
    } else
        return 0xDC00 + B;
    if (End - P < More)
        return 0xDC00 + B;
    for (int I = 0; I < More; ++I) {
        if ((P[I] & 0xC0) != 0x80)
            return 0xDC00 + B;
        C = (C << 6) | (P[I] & 0x3F);
    }
    P += More;
    return C;
}

// The comma-below letters are the cedilla ones: code page 1250 stores only
// the latter, while keyboards type the former.
inline char32_t Folded(char32_t C)
{
    switch (C) {
    case 0x0218: return 0x015E;
    case 0x0219: return 0x015F;
    case 0x021A: return 0x0162;
    case 0x021B: return 0x0163;
    default: return C;
    }
}

// Compares one level; Level 0 primary, 1 accent and case, 2 code points.
int CompareLevel(const unsigned char* A, const unsigned char* EndA, const unsigned char* B,
                 const unsigned char* EndB, int Level)
{
    int CaseDiff = 0;
    while (A < EndA && B < EndB) {
        // Plain ASCII of the same byte ties at every level: the common case.
        if (*A == *B && *A < 0x80) {
            ++A;
            ++B;
            continue;
        }
        const char32_t Ca = Next(A, EndA);
        const char32_t Cb = Next(B, EndB);
        if (Level == 2) {
            if (Folded(Ca) != Folded(Cb))
                return Folded(Ca) < Folded(Cb) ? -1 : 1;
            continue;
        }
        const TKeys Ka = KeysOf(Ca);
        const TKeys Kb = KeysOf(Cb);
        if (Ka.Primary != Kb.Primary)
            return Ka.Primary < Kb.Primary ? -1 : 1;
        if (Level == 1) {
            if (Ka.Accent != Kb.Accent)
                return Ka.Accent < Kb.Accent ? -1 : 1;
            if (!CaseDiff && Ka.Upper != Kb.Upper)
                CaseDiff = Ka.Upper < Kb.Upper ? -1 : 1;
        }
    }
    if (A < EndA)
        return 1;
    if (B < EndB)
        return -1;
    return CaseDiff;
}

int CollateCallback(void*, int LenA, const void* A, int LenB, const void* B)
{
    return TAlphaCollation::Compare(static_cast<const char*>(A), LenA, static_cast<const char*>(B), LenB);
}

} // namespace

namespace {

// The primary weight of each ASCII character, as KeysOf gives it.
struct TAsciiPrimary {
    quint16 Weight[0x80];
    constexpr TAsciiPrimary() : Weight()
    {
        for (int C = 0; C < 0x80; ++C)
            Weight[C] = quint16(C >= 'a' && C <= 'z'   ? Letter(char(C))
                                : C >= 'A' && C <= 'Z' ? Letter(char(C - 'A' + 'a'))
                                                       : quint32(C));
    }
};
constexpr TAsciiPrimary AsciiPrimary;

template <class T>
inline T Load(const unsigned char* P)
{
    T Value;
    std::memcpy(&Value, P, sizeof(T));
    return Value;
}

// Where the first N bytes of A and B first differ (N when they do not), a
// word at a time; the last word of a run overlaps the one before it, whose
// bytes are known to be equal.
inline int CommonRun(const unsigned char* A, const unsigned char* B, int N)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (N >= 8) {
            int At = 0;
            for (;; At += 8) {
                if (At + 8 > N)
                    At = N - 8;
                const quint64 Wa = Load<quint64>(A + At), Wb = Load<quint64>(B + At);
                if (Wa != Wb)
                    return At + std::countr_zero(Wa ^ Wb) / 8;
                if (At + 8 == N)
                    return N;
            }
        }
        if (N >= 4) {
            const quint32 Wa = Load<quint32>(A), Wb = Load<quint32>(B);
            if (Wa != Wb)
                return std::countr_zero(Wa ^ Wb) / 8;
            const quint32 Ta = Load<quint32>(A + N - 4), Tb = Load<quint32>(B + N - 4);
            return Ta != Tb ? N - 4 + std::countr_zero(Ta ^ Tb) / 8 : N;
        }
    }
    int At = 0;
    while (At < N && A[At] == B[At])
        ++At;
    return At;
}

// The three levels over the texts after a common leading run of Same bytes.
int CompareAfter(const unsigned char* Ua, int LenA, const unsigned char* Ub, int LenB, int Same)
{
    // The run is cut back to where a character starts in both texts; no
    // character read before that point can reach past it, since only
    // continuation bytes extend one.
    auto Inside = [](const unsigned char* S, int Len, int At) { return At < Len && (S[At] & 0xC0) == 0x80; };
    while (Same > 0 && (Inside(Ua, LenA, Same) || Inside(Ub, LenB, Same)))
        --Same;
    Ua += Same;
    Ub += Same;
    LenA -= Same;
    LenB -= Same;
    if (int R = CompareLevel(Ua, Ua + LenA, Ub, Ub + LenB, 0))
        return R;
    if (int R = CompareLevel(Ua, Ua + LenA, Ub, Ub + LenB, 1))
        return R;
    return CompareLevel(Ua, Ua + LenA, Ub, Ub + LenB, 2);
}

} // namespace

int TAlphaCollation::Compare(const char* A, int LenA, const char* B, int LenB)
{
    const auto* Ua = reinterpret_cast<const unsigned char*>(A);
    const auto* Ub = reinterpret_cast<const unsigned char*>(B);
    // A common leading run of bytes ties at every level, as the same
    // characters do: it is skipped once rather than walked three times
    // (sorting meets many equal and nearly equal values).
    const int Shorter = std::min(LenA, LenB);
    const int Same = CommonRun(Ua, Ub, Shorter);
    if (Same == LenA && Same == LenB)
        return 0;
    // Sorting mostly meets texts that differ in an ASCII letter: where the
    // texts go on in ASCII, the first primary difference decides at once, as
    // the first level would (ASCII bytes always start a character, so every
    // character before them is the same in both). A tie in primary weights
    // up to the end of either text or up to other characters goes the whole
    // way.
    for (int I = Same; I < Shorter; ++I) {
        const unsigned char Ca = Ua[I], Cb = Ub[I];
        if ((Ca | Cb) >= 0x80)
            break;
        const quint16 Wa = AsciiPrimary.Weight[Ca], Wb = AsciiPrimary.Weight[Cb];
        if (Wa != Wb)
            return Wa < Wb ? -1 : 1;
    }
    return CompareAfter(Ua, LenA, Ub, LenB, Same);
}

int TAlphaCollation::CompareFull(const char* A, int LenA, const char* B, int LenB)
{
    return CompareAfter(reinterpret_cast<const unsigned char*>(A), LenA, reinterpret_cast<const unsigned char*>(B),
                        LenB, 0);
}

int TAlphaCollation::Compare(const QString& A, const QString& B)
{
    const QByteArray Ua = A.toUtf8();
    const QByteArray Ub = B.toUtf8();
    return Compare(Ua.constData(), int(Ua.size()), Ub.constData(), int(Ub.size()));
}

bool TAlphaCollation::EqualNoCase(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (int I = 0; I < A.size(); ++I) {
        const char32_t Ca = Folded(A.at(I).unicode());
        const char32_t Cb = Folded(B.at(I).unicode());
        if (Ca != Cb && QChar::toCaseFolded(Ca) != QChar::toCaseFolded(Cb))
            return false;
    }
    return true;
}

quint64 TAlphaCollation::EqualityHash(const char* A, int LenA)
{
    // Compare finds two texts equal when their characters, read as the
    // third level reads them, are the same: the hash goes over those.
    const auto* P = reinterpret_cast<const unsigned char*>(A);
    const unsigned char* End = P + LenA;
    quint64 H = 0x9E3779B97F4A7C15ull;
    while (P < End) {
        const char32_t C = *P < 0x80 ? char32_t(*P++) : Folded(Next(P, End));
        H = (H ^ C) * 0x100000001B3ull;
        H ^= H >> 29;
    }
    return H;
}

quint64 TAlphaCollation::SortPrefix(const char* A, int LenA)
{
    // The first level's weights of up to eight characters, each as a byte
    // that keeps their order: symbols and digits their code point (below
    // 0x80), Latin letters 0x80 up, anything else 0xFF, and 0 past the end
    // (a text sorts before its longer continuations). After an "anything
    // else" the bytes stay 0: two such characters may differ.
    const auto* P = reinterpret_cast<const unsigned char*>(A);
    const unsigned char* End = P + LenA;
    quint64 Prefix = 0;
    int Shift = 56;
    for (; Shift >= 0 && P < End; Shift -= 8) {
        const quint32 Primary = *P < 0x80 ? AsciiPrimary.Weight[*P++] : KeysOf(Next(P, End)).Primary;
        quint64 Byte = 0xFF;
        if (Primary < 0x80)
            Byte = Primary;
        else if (Primary >= LetterBase && Primary < OtherBase)
            Byte = 0x80 + (Primary - LetterBase);
        Prefix |= Byte << Shift;
        if (Byte == 0xFF)
            break;
    }
    return Prefix;
}

void TAlphaCollation::Register(sqlite3* Db)
{
    sqlite3_create_collation_v2(Db, "PXALPHA", SQLITE_UTF8, nullptr, &CollateCallback, nullptr);
}

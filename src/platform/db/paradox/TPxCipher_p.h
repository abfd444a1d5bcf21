#pragma once
// The scrambling of a password-protected table. The header and the field
// descriptions stay plain; every data block of the .DB file and every block
// of the .MB file is scrambled in pieces of 256 bytes with the 32-bit code
// the header carries. Knowing the code is enough to undo it: no password is
// involved in reading or writing.
//
// Each piece is both shuffled and masked: the plain byte at x is stored at
// y = TableC[x] - d, xored with TableA[x + a] ^ TableB[y + b] ^ TableC[y + c]
// (all byte arithmetic), where a and b are the two low bytes of the code.
// In the .DB file c is the piece's index inside its block and d the block's
// number (from 1, as the chain numbers blocks); in the .MB file c = a + 1
// and d = b + 1 for every piece, so each piece stands on its own.
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class TPxCipher {
public:
    // BlockSize: the bytes of a data block of the table, a multiple of 256.
    TPxCipher(quint32 Code, int BlockSize);
    TPxCipher(const TPxCipher&) = delete;
    TPxCipher& operator=(const TPxCipher&) = delete;

    quint32 Code() const { return FCode; }
    // One whole data block (BlockSize bytes), in place. Number is the
    // block's number in the file, from 1.
    void DecodeDataBlock(uchar* Block, int Number);
    void EncodeDataBlock(uchar* Block, int Number);
    // Size bytes of the .MB file, in place; they start at a multiple of 256
    // in the file and Size is a multiple of 256.
    void DecodeBlob(uchar* Data, qint64 Size) const;
    void EncodeBlob(uchar* Data, qint64 Size) const;
    // Decoding picks bytes by vector instructions where the processor has
    // them; off, it goes byte by byte (to check one way against the other).
    void UseBytePermute(bool On) { FBytePermute = On; }

private:
    // The shuffle and the masks of the pieces of one block: Place[x] is
    // where the byte of x lies, Mask holds 256 bytes per piece.
    struct TKey {
        std::array<uchar, 256> Place;
        std::vector<uchar> Mask;
    };
    TKey MakeKey(int C, int D, int Pieces, bool SameC) const;
    // Blocks whose numbers agree in their low byte share a key: one per
    // low byte, made when a block first needs it.
    const TKey& DataKey(int Number);

    quint32 FCode;
    int FBlockSize;
    std::array<std::unique_ptr<TKey>, 256> FDataKeys;
    TKey FBlobKey;
    bool FBytePermute = true;
};

#pragma once
// Where the fields of a Paradox table's header lie: byte offsets from the
// start of the .DB file, read by the reader, written by the writer and
// named by the tests that damage headers. Integers are little-endian.
namespace PxHeader {
constexpr int RecordSize = 0x00;      // 16 bits: bytes a record takes
constexpr int HeaderSize = 0x02;      // 16 bits: bytes of the header, blocks start after it
constexpr int FileType = 0x04;        // 8 bits: 0 keyed table, 2 table without key
constexpr int BlockSizeKiB = 0x05;    // 8 bits: "max table size", the block size in KiB
constexpr int RecordCount = 0x06;     // 32 bits
constexpr int UsedBlocks = 0x0A;      // 16 bits: blocks in use
constexpr int FileBlocks = 0x0C;      // 16 bits: blocks in the file
constexpr int FirstBlock = 0x0E;      // 16 bits: number of the first block of the chain, from 1
constexpr int LastBlock = 0x10;       // 16 bits
constexpr int FieldCount = 0x21;      // 16 bits
constexpr int KeyFieldCount = 0x23;   // 16 bits: the leading fields that make the primary key
constexpr int Encryption3 = 0x25;     // 32 bits: the scrambling code before 4.0; 0xFF00FF00 from 4.0 on
constexpr int SortOrder = 0x29;       // 8 bits: 0x11 for the "ANSII850" order
constexpr int VersionId = 0x39;       // 8 bits: the file version (see PxFormat::VersionFromId)
constexpr int MaxBlocks = 0x3A;       // 16 bits
constexpr int AuxPasswords = 0x3E;    // 8 bits
constexpr int ChangeFlags = 0x3F;     // 8 bits
constexpr int LastAutoInc = 0x49;     // 32 bits: the last autoincrement value given
constexpr int IndexFlags = 0x56;      // 8 bits
constexpr int FieldInfo3 = 0x58;      // before 4.0 the field descriptors start here
// From 4.0 on the header is longer:
constexpr int FileVersion3 = 0x58;    // 16 bits
constexpr int FileVersion4 = 0x5A;    // 16 bits
constexpr int Encryption4 = 0x5C;     // 32 bits: the scrambling code from 4.0 on
constexpr int HighFieldId = 0x64;     // 16 bits: fields + 1
constexpr int CodePage = 0x6A;        // 16 bits: the DOS code page of the texts
constexpr int Unknown6C = 0x6C;       // 8 bits, 1 in the tables we write
constexpr int Unknown6D = 0x6D;       // 8 bits, 1 in the tables we write
constexpr int ChangeCount4 = 0x70;    // 8 bits
constexpr int FieldInfo4 = 0x78;      // from 4.0 on the field descriptors start here
// Each field descriptor is two bytes: its type, then its size byte.
} // namespace PxHeader

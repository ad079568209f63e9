#pragma once
// The 8-bit text files the program reads and writes itself: the ANSI code page (CP932, as a
// Japanese Windows system writes it) with CR LF line ends and no byte-order mark. Every text file of
// the program goes through these two classes.
#include "platform/TOutputFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>

namespace AnsiText {
// CP932 bytes of `text`: U+00A5 is written as 0x5C, U+203E as 0x7E, and "?" stands for every
// character the code page cannot represent.
QByteArray Encode(QStringView text);
// Text of CP932 `bytes`; a byte or pair of bytes that is not a CP932 character becomes U+FFFD
// (never U+001A, which would be written back as the byte that ends a settings file).
QString Decode(QByteArrayView bytes);
}

// How characters become bytes: the ANSI code page, or one byte per character for the exports that
// must give received bus bytes back unchanged (U+0000-U+00FF as the byte of the same value).
enum class TTextCoding { Ansi, Bytes };

class TAnsiTextReader {
public:
    // Opens `path` for reading; throws TFileError when it cannot. With `substituteEndsFile` a byte
    // 0x1A ends the file, as the settings file wants.
    explicit TAnsiTextReader(const QString& path, bool substituteEndsFile = false,
                             TTextCoding coding = TTextCoding::Ansi);

    // Reads the next line into `line` and returns true, or returns false at the end of the file.
    // A line ends at LF with or without CR before it; any other CR is dropped. Throws TFileError
    // when reading fails.
    bool ReadLine(QString& line);
    // The same, but hands back the line's bytes undecoded (CRs removed).
    bool ReadLineBytes(QByteArray& line);
    // The next whole lines at once, undecoded and untouched (LFs and CRs still in them), for readers
    // of large files that cut lines themselves. Every line of `lines` ends with an LF: a last line
    // without one is handed out with one added. `lines` stays valid until the next read. False at
    // the end of the file.
    bool ReadLineBlock(QByteArrayView& lines);
    // The first byte of the text that is not a CR (an LF when the first line is empty), or -1 for a
    // text without one. Reads only as far as that byte, so a file can be told from another by its
    // start however long its first line is; the lines are read from the start of the file after it.
    int FirstByte();

private:
    // Reads the next piece of the file behind the bytes not yet handed out; false at its end (or
    // at the end-of-file mark).
    bool Fill();

    QString fPath;
    QFile fFile;
    QByteArray fBuffer;   // its size is the capacity; bytes [fStart, fEnd) are read but not handed out
    qsizetype fStart = 0;
    qsizetype fEnd = 0;
    bool fEnded = false;  // the file, or its text before an end-of-file mark, is read whole
    QByteArray fBytes;
    bool fSubstituteEndsFile;
    TTextCoding fCoding;
};

// Written by the rules of TOutputFile.
class TAnsiTextWriter {
public:
    using TMode = TOutputFile::TMode;
    // Opens `path`; throws TFileError when it cannot.
    TAnsiTextWriter(const QString& path, TMode mode, TTextCoding coding = TTextCoding::Ansi);

    // Writes `line` and CR LF.
    void WriteLine(QStringView line);
    // Writes `text` as it is, without a line end.
    void Write(QStringView text);
    // Finishes the file; throws TFileError when any write failed or the file cannot be completed.
    // Without a Commit a replaced file stays as it was.
    void Commit();

private:
    TOutputFile fFile;
    TTextCoding fCoding;
};

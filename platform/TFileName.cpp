/*
 * Converts file names between the system's bytes and Qt text, and answers questions about the
 * files they name. FromSystem turns bytes that are not well-formed UTF-8 into lone low surrogates,
 * and ToSystem turns these back before stat sees the name. SameFile compares what Status finds,
 * or, when neither file can be found, the places PlaceOf works out from links and folders.
 */
#include "platform/TFileName.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char16_t kEscapedByte = 0xDC00; // + the byte (0x80-0xFF)

// Length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when the byte there starts none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
qsizetype SequenceLength(QByteArrayView bytes, qsizetype at)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short by the end
    // of the name counts as malformed.
    const auto byte = [&](qsizetype k) { return at + k < bytes.size() ? static_cast<uchar>(bytes[at + k]) : 0u; };
    const auto follows = [&](qsizetype k) { return (byte(k) & 0xC0) == 0x80; };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(1);
        // The second byte rules out overlong forms after E0 and surrogates after ED: ED B3 A9
        // would decode to U+DCE9, so its three bytes are escaped one by one instead.
        const bool fits = (lead == 0xE0 && second >= 0xA0) || (lead == 0xED && second < 0xA0 && second >= 0x80)
                          || (lead != 0xE0 && lead != 0xED);
        return fits && follows(1) && follows(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        const bool fits = (lead == 0xF0 && second >= 0x90) || (lead == 0xF4 && second < 0x90) || (lead > 0xF0 && lead < 0xF4);
        return fits && follows(1) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

bool IsEscapedByte(QChar c)
{
    return c.unicode() >= kEscapedByte + 0x80 && c.unicode() <= kEscapedByte + 0xFF;
}

} // namespace

QByteArray FileName::FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FileName::FollowLinks(QByteArray path)
{
    // The limit ends a ring of links; the path reached by then is returned.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        // readlink adds no terminating zero, and a completely filled buffer may hold a cut-off
        // target, so the path then stays as it is.
        if (length <= 0 || length == sizeof target)
            break;
        const QByteArray next(target, length);
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        path = next.startsWith('/') ? next : FolderOf(path) + '/' + next;
    }
    return path;
}

namespace {

// Where a file that does not exist yet would be made: its folder's real path and its own name.
QByteArray PlaceOf(const QByteArray& path)
{
    const QByteArray followed = FileName::FollowLinks(path);
    const QByteArray folder = FileName::FolderOf(followed);
    const QByteArray name = followed.mid(followed.lastIndexOf('/') + 1);
    char real[PATH_MAX];
    // Only the folder is resolved, since realpath fails for a file that does not exist; if the
    // folder is missing too, the followed path itself is compared.
    if (::realpath(folder.constData(), real) == nullptr)
        return followed;
    return QByteArray(real) + '/' + name;
}

} // namespace

QString FileName::FromSystem(QByteArrayView bytes)
{
    qsizetype valid = 0;
    while (valid < bytes.size()) {
        const qsizetype length = SequenceLength(bytes, valid);
        if (length == 0)
            break;
        valid += length;
    }
    if (valid == bytes.size())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = SequenceLength(bytes, i);
        if (length == 0) {
            // In the bytes 61 E9 62, E9 lacks its continuation bytes and becomes U+DCE9; decoding
            // resumes at 62.
            name += QChar(char16_t(kEscapedByte + static_cast<uchar>(bytes[i])));
            ++i;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(i, length));
        i += length;
    }
    return name;
}

QByteArray FileName::ToSystem(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0; // of the text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        // The low half of a real pair can fall in the escape range: U+1F480 is D83D DC80, and its
        // DC80 must not become the byte 80.
        const bool pairedLow = i > 0 && name[i - 1].isHighSurrogate();
        if (!IsEscapedByte(name[i]) || pairedLow)
            continue;
        bytes += name.sliced(start, i - start).toUtf8();
        bytes += static_cast<char>(name[i].unicode() - kEscapedByte);
        start = i + 1;
    }
    bytes += name.sliced(start).toUtf8();
    return bytes;
}

std::optional<struct stat> FileName::Status(const QString& name)
{
    struct stat status;
    if (::stat(ToSystem(name).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool FileName::IsFile(const QString& name)
{
    const std::optional<struct stat> status = Status(name);
    return status && S_ISREG(status->st_mode);
}

bool FileName::SameFile(const QString& a, const QString& b)
{
    const std::optional<struct stat> first = Status(a);
    const std::optional<struct stat> second = Status(b);
    // One type check is enough, because equal device and inode numbers mean both names lead to the
    // same file.
    if (first && second)
        return S_ISREG(first->st_mode) && first->st_dev == second->st_dev && first->st_ino == second->st_ino;
    if (first || second)
        return false;
    return PlaceOf(ToSystem(a)) == PlaceOf(ToSystem(b));
}

QString FileName::Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

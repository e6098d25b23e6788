#pragma once
// Where the reader's bytes come from: a file read with pread (safe from several threads at once),
// or bytes in memory.
#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace GDSReading {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes at offset; returns the count, 0 at the end, -1 on error.
    virtual int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(int fd) : Fd(fd) {}
    int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const override
    {
        for (;;) {
            const ssize_t got = ::pread(Fd, buffer, static_cast<size_t>(n), offset);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int Fd;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : Bytes(std::move(bytes)) {}
    int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t n) const override
    {
        if (offset >= Bytes.size())
            return 0;
        const int64_t count = std::min<int64_t>(n, Bytes.size() - offset);
        std::memcpy(buffer, Bytes.constData() + offset, static_cast<size_t>(count));
        return count;
    }

private:
    QByteArray Bytes;
};

} // namespace GDSReading

/*
 * Feeds FreeType from a descriptor through a custom stream. OpenFaceFile checks the file, fills in
 * the stream and calls FT_Open_Face, which then pulls bytes through ReadAt as it needs them. Once
 * that call is made, the stream and its descriptor belong to FreeType, and Close releases both.
 */
#include "graphics/text/face_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace rv::graphics::text {

namespace {

unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A count of 0 is a seek: 0 means it lies within the file.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = int(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, buffer + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // End of file or an error leaves a short count, which FreeType takes as a failed read.
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

// FreeType calls it once the face is done with (also when opening fails).
void Close(FT_Stream stream) {
    close(int(stream->descriptor.value));
    delete stream;
}

}  // namespace

FT_Error OpenFaceFile(FT_Library library, const std::string& path, long index, FT_Face* face) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = new (std::nothrow) FT_StreamRec{};
    if (!stream) {
        close(fd);
        return FT_Err_Out_Of_Memory;
    }
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = ReadAt;
    stream->close = Close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // No clean-up follows a failure here: Close has already run, and releasing the stream again
    // would free it twice.
    return FT_Open_Face(library, &args, index, face);
}

}  // namespace rv::graphics::text

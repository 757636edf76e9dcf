#pragma once
// Metadata removal from JPEG and PNG files, byte for byte: the picture data
// are copied as they stand; nothing is decoded or re-encoded.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "outputs/sanitize/picture_formats.h"
#include "support/base/result.h"

namespace vantorel {

struct SanitizeRun;

struct JpegStripped {
    // The new bytes; none when nothing was removed or changed, or when the
    // file is not a well-formed JPEG as far as the walk needs.
    std::optional<std::string> bytes;
    // Bytes after the last picture that could not be read as a further
    // picture, kept unexamined (they may hold metadata of their own).
    std::size_t unexamined = 0;
    bool readable = false;  // the first picture could be walked
};

// Drops Exif (keeping an orientation other than 1), XMP, IPTC and comment
// segments of the picture and of every further picture stored after it
// (multi-picture files), and keeps the multi-picture index pointing at them.
JpegStripped strip_jpeg(std::string_view data);

// Drops the "eXIf", "iTXt", "zTXt", "tEXt" and "tIME" chunks, private
// ancillary chunks and anything after "IEND"; none when nothing went or the
// file is not a well-formed PNG.
PictureStripped strip_png(std::string_view data);

// Clears the description an EMF picture's header carries (the program that
// wrote it and often the file's path, in UTF-16) and sets its length and
// offset to 0; every record stays where it was.
PictureStripped strip_emf_metadata(std::string_view data);

// The image pass over every part whose bytes are a picture: replaces image
// data in place, lists the changed parts in the report's image_metadata,
// and warns of pictures whose metadata stays. Errors: those of reading a
// part that stays in its file.
Status strip_image_metadata(SanitizeRun& run);

}  // namespace vantorel

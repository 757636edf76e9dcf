#pragma once
// Metadata removal from GIF, TIFF and WebP files, walking each format's
// structure once; the picture data are never decoded.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// A metadata removal's outcome: the new bytes (none when nothing was to
// be removed), and whether the file could be read as that format at all.
struct PictureStripped {
    std::optional<std::string> bytes;
    bool readable = false;
};

// Drops comments and application extensions (XMP and the like) other than
// the animation loop and the colour profile, and anything after the trailer.
PictureStripped strip_gif_metadata(std::string_view data);

// Clears the tags that drawing the picture does not need (artist, camera,
// dates, software, Exif, GPS, XMP, IPTC and the rest) from every image
// directory, and zeroes the bytes they pointed at, in place: every other
// byte, the pixels included, keeps its offset.
PictureStripped strip_tiff_metadata(std::string_view data);

// Drops the "EXIF" and "XMP " chunks (and any chunk drawing does not need)
// and clears their flags in the extended header.
PictureStripped strip_webp_metadata(std::string_view data);

}  // namespace vantorel

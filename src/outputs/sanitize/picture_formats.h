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
    // Something was kept that the routine could not read (a compressed
    // colour profile it could not inflate, a chunk a decoder must know).
    bool kept_unread = false;
};

// Blanks the texts of an ICC colour profile (its description, the maker's
// and model's descriptions, the copyright, the viewing conditions) in
// place, and its id (a digest of it) once one went; lengths and offsets
// stay. True when a text was there.
bool blank_icc_texts(std::string& profile);

// A PNG chunk of the type and data, with its CRC.
std::string png_chunk(std::string_view type, std::string_view data);

// The data of a PNG colour profile chunk ("iCCP") with the profile's name
// made "ICC Profile" and its texts blanked; the data as they were when
// there was nothing to change, none when the profile cannot be inflated.
std::optional<std::string> clean_png_profile(std::string_view data);

// Zeroes the data of an EMF picture's private comment records (those
// that are neither EMF+ drawing nor the public comments); every record
// keeps its size and place.
PictureStripped strip_emf_comments(std::string_view data);

// Zeroes the comments (MFCOMMENT escapes) of a WMF picture in place.
PictureStripped strip_wmf_metadata(std::string_view data);

// A BMP whose colour profile is linked by a file's path gets the standard
// colour space instead; an embedded profile has its texts blanked.
PictureStripped strip_bmp_metadata(std::string_view data);

// The tags of a JPEG XR (HD Photo) picture that drawing does not need, as
// strip_tiff_metadata clears TIFF's.
PictureStripped strip_jpeg_xr_metadata(std::string_view data);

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

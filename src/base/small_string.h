/*
 * Keeps a text either inside the object or in a heap buffer it owns, and tells the two apart by
 * the top bit of the last byte, which both data and size test. New text enters through init;
 * append asks grow for room, writes behind the old text and records the new length last.
 * Assignment finishes the new value before it gives up the old one. The optional variant wraps the
 * same bytes and marks absence with a last-byte value that no text produces, so it tests for that
 * mark before it copies or moves the string inside.
 */
#pragma once
// A byte string in 16 bytes, up to 15 of them held in place: the document
// model keeps one or two per word, and hundreds of thousands of words.
// Reads as a std::string_view; longer texts live in a buffer of their own.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vantorel {

// With the other byte order heap_flag would land in byte 8, while on_heap looks for it in byte 15.
static_assert(std::endian::native == std::endian::little, "SmallString keeps its length in its last byte");

class SmallString {
public:
    SmallString() noexcept { set_in_place_size(0); }
    SmallString(std::string_view text) { init(text); }
    SmallString(const std::string& text) { init(text); }
    SmallString(const char* text) { init(text); }
    SmallString(std::size_t count, char c) {
        set_in_place_size(0);
        append(count, c);
    }
    SmallString(const SmallString& other) { init(other); }
    // Copying the bytes hands over a heap buffer without allocating. The source must then be made
    // empty, or both destructors would free the same buffer.
    SmallString(SmallString&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.set_in_place_size(0);
    }
    ~SmallString() { release(); }

    SmallString& operator=(const SmallString& other) {
        if (this != &other) assign(other);
        return *this;
    }
    SmallString& operator=(SmallString&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.set_in_place_size(0);
        }
        return *this;
    }
    SmallString& operator=(std::string_view text) { return assign(text); }
    SmallString& operator=(const std::string& text) { return assign(text); }
    SmallString& operator=(const char* text) { return assign(text); }

    // No zero byte is stored behind the text, so the pointer is to be used together with size().
    // Appending, assigning or moving can make it stale.
    const char* data() const noexcept { return on_heap() ? heap_data() : bytes_; }
    std::size_t size() const noexcept { return on_heap() ? heap_size() : static_cast<unsigned char>(bytes_[15]); }
    bool empty() const noexcept { return size() == 0; }
    operator std::string_view() const noexcept { return {data(), size()}; }
    std::string str() const { return std::string(data(), size()); }

    // The copy is allocated before the old buffer is released, so an allocation that throws leaves
    // the text as it was.
    SmallString& assign(std::string_view text) {
        // The text may lie in this string's own buffer: copied first.
        SmallString copy(text);
        *this = std::move(copy);
        return *this;
    }
    SmallString& append(std::string_view text) {
        const std::less<const char*> before;
        if (!text.empty() && !before(text.data(), data()) && before(text.data(), data() + size())) {
            const SmallString copy(text);  // a part of itself: grow may move it
            return append(std::string_view(copy));
        }
        const std::size_t old_size = size();
        char* out = grow(old_size + text.size());
        std::memmove(out + old_size, text.data(), text.size());
        set_size(old_size + text.size());
        return *this;
    }
    SmallString& append(std::size_t count, char c) {
        const std::size_t old_size = size();
        char* out = grow(old_size + count);
        std::memset(out + old_size, c, count);
        set_size(old_size + count);
        return *this;
    }
    SmallString& operator+=(std::string_view text) { return append(text); }

    friend bool operator==(const SmallString& a, const SmallString& b) noexcept {
        return std::string_view(a) == std::string_view(b);
    }
    // A std::string or a char pointer converts to both SmallString and std::string_view, so
    // without overloads of their own these comparisons would be ambiguous.
    friend bool operator==(const SmallString& a, std::string_view b) noexcept { return std::string_view(a) == b; }
    friend bool operator==(const SmallString& a, const std::string& b) noexcept { return std::string_view(a) == b; }
    friend bool operator==(const SmallString& a, const char* b) noexcept {
        return std::string_view(a) == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const SmallString& text) {
        return out << std::string_view(text);
    }

private:
    friend class OptionalSmallString;
    struct AbsentTag {};
    // The state an OptionalSmallString without a value keeps: a length no
    // text has, which owns nothing.
    explicit SmallString(AbsentTag) noexcept { bytes_[15] = absent_mark; }
    bool absent() const noexcept { return bytes_[15] == absent_mark; }
    // This is 127: above the in-place maximum of 15, and with the top bit clear, so release frees
    // nothing.
    static constexpr char absent_mark = 0x7F;

    // In place: bytes 0-14 hold the text and byte 15 its length (0-15). On
    // the heap: bytes 0-7 point at the buffer, 8-15 hold the length with
    // the top bit set (the byte order is little-endian). The buffer's
    // capacity is kept in the 8 bytes in front of it.
    static constexpr std::size_t in_place = 15;
    // Bit 63 is the top bit of byte 15. A heap text of 20 bytes has 20 in byte 8 and 0x80 in byte
    // 15, while in-place lengths leave that bit clear.
    static constexpr std::uint64_t heap_flag = std::uint64_t{1} << 63;

    bool on_heap() const noexcept { return (static_cast<unsigned char>(bytes_[15]) & 0x80) != 0; }
    char* heap_data() const noexcept {
        char* data;
        std::memcpy(&data, bytes_, sizeof data);
        return data;
    }
    std::size_t heap_size() const noexcept {
        std::uint64_t word;
        std::memcpy(&word, bytes_ + 8, sizeof word);
        return static_cast<std::size_t>(word & ~heap_flag);
    }
    static std::size_t capacity_of(const char* data) noexcept {
        std::size_t capacity;
        std::memcpy(&capacity, data - sizeof capacity, sizeof capacity);
        return capacity;
    }
    void set_in_place_size(std::size_t size) noexcept { bytes_[15] = static_cast<char>(size); }
    void set_heap(char* data, std::size_t size) noexcept {
        std::memcpy(bytes_, &data, sizeof data);
        const std::uint64_t word = static_cast<std::uint64_t>(size) | heap_flag;
        std::memcpy(bytes_ + 8, &word, sizeof word);
    }
    void set_size(std::size_t size) noexcept {
        if (on_heap()) set_heap(heap_data(), size);
        else set_in_place_size(size);
    }
    // Returns the address just past the stored capacity. capacity_of and release step back by the
    // same amount, so set_heap must be given only pointers that come from here.
    static char* allocate(std::size_t capacity) {
        char* block = new char[capacity + sizeof(std::size_t)];
        std::memcpy(block, &capacity, sizeof capacity);
        return block + sizeof(std::size_t);
    }
    void release() noexcept {
        if (on_heap()) delete[] (heap_data() - sizeof(std::size_t));
    }
    void init(std::string_view text) {
        if (text.size() <= in_place) {
            std::memcpy(bytes_, text.data(), text.size());
            set_in_place_size(text.size());
        } else {
            char* data = allocate(text.size());
            std::memcpy(data, text.data(), text.size());
            set_heap(data, text.size());
        }
    }
    // Room for `size` bytes, the current ones kept; returns the text's start.
    char* grow(std::size_t size) {
        if (!on_heap() && size <= in_place) return bytes_;
        if (on_heap() && size <= capacity_of(heap_data())) return heap_data();
        const std::size_t old_size = this->size();
        // Doubling keeps repeated appends from reallocating each time. Going from 10 to 18 bytes
        // leaves the object for a buffer of 30; reaching 31 then makes it 60, and a jump to 200
        // gets exactly 200.
        std::size_t capacity = on_heap() ? capacity_of(heap_data()) * 2 : 2 * in_place;
        if (capacity < size) capacity = size;
        char* data = allocate(capacity);
        // data() still leads to the old text here, so the copy has to come before release and
        // set_heap.
        std::memcpy(data, this->data(), old_size);
        release();
        set_heap(data, old_size);
        return data;
    }

    char bytes_[16];
};

// std::optional<SmallString> in the 16 bytes of the string itself.
class OptionalSmallString {
public:
    OptionalSmallString() noexcept : value_(SmallString::AbsentTag{}) {}
    OptionalSmallString(std::nullopt_t) noexcept : OptionalSmallString() {}
    OptionalSmallString(const OptionalSmallString& other) : OptionalSmallString() {
        // An absent source must not reach the string's own copy: its mark would be taken for an
        // in-place length of 127 and read beyond the 16 bytes.
        if (other) value_ = other.value_;
    }
    OptionalSmallString(OptionalSmallString&& other) noexcept : OptionalSmallString() {
        if (other) {
            value_ = std::move(other.value_);
            // The move leaves an empty text behind, which would still count as a value. Resetting
            // makes the source absent, unlike a moved-from std::optional.
            other.reset();
        }
    }
    OptionalSmallString& operator=(const OptionalSmallString& other) {
        if (this == &other) return *this;
        if (other) value_ = other.value_;
        else reset();
        return *this;
    }
    OptionalSmallString& operator=(OptionalSmallString&& other) noexcept {
        if (this == &other) return *this;
        if (other) {
            value_ = std::move(other.value_);
            other.reset();
        } else {
            reset();
        }
        return *this;
    }
    OptionalSmallString& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    // Takes whatever a SmallString can be built from; the constraint leaves whole optionals to the
    // operators above. The new string is complete before the old one is released, so the text may
    // be a view into the current value.
    template <class Text>
        requires(!std::is_same_v<std::remove_cvref_t<Text>, OptionalSmallString> &&
                 std::is_constructible_v<SmallString, Text>)
    OptionalSmallString& operator=(Text&& text) {
        value_ = SmallString(std::forward<Text>(text));
        return *this;
    }

    // Without arguments this stores an empty text, which counts as a value.
    template <class... Args>
    SmallString& emplace(Args&&... args) {
        value_ = SmallString(std::forward<Args>(args)...);
        return value_;
    }
    void reset() noexcept {
        // The assignment frees a heap buffer, so it must come before the mark: writing byte 15
        // first would erase the heap flag and leak the buffer.
        value_ = SmallString();
        value_.bytes_[15] = SmallString::absent_mark;
    }

    bool has_value() const noexcept { return !value_.absent(); }
    explicit operator bool() const noexcept { return has_value(); }
    // Call this only when has_value() is true, since an absent value does not hold a readable
    // string.
    SmallString& operator*() noexcept { return value_; }
    const SmallString& operator*() const noexcept { return value_; }
    SmallString* operator->() noexcept { return &value_; }
    const SmallString* operator->() const noexcept { return &value_; }

    friend bool operator==(const OptionalSmallString& a, const OptionalSmallString& b) noexcept {
        // Two absent values are equal, but an absent one differs from an empty text.
        if (!a || !b) return !a && !b;
        return a.value_ == b.value_;
    }
    friend bool operator==(const OptionalSmallString& a, std::string_view b) noexcept { return a && *a == b; }
    friend bool operator==(const OptionalSmallString& a, const std::string& b) noexcept { return a && *a == b; }
    friend bool operator==(const OptionalSmallString& a, const char* b) noexcept { return a && *a == b; }
    friend std::ostream& operator<<(std::ostream& out, const OptionalSmallString& text) {
        return text ? out << *text : out << "(none)";
    }

private:
    SmallString value_;
};

}  // namespace vantorel

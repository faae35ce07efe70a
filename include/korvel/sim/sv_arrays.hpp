#pragma once
// Unpacked and associative arrays of generated models, and the array query
// functions ($high, $left, $size, $dimensions, $unpacked_dimensions, $bits)
// over them and over packed values.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvel/core/change_log.hpp"
#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::sim::helpers {

// SystemVerilog associative array with 64-bit keys; absent keys read as zero.
class AssociativeArray {
public:
    explicit AssociativeArray(uint32_t elem_width) : elem_width_(elem_width) {}

    core::Value4& operator[](uint64_t key) {
        auto it = data_.find(key);
        if (it == data_.end()) it = data_.emplace(key, core::Value4(elem_width_, 0)).first;
        return it->second;
    }
    core::Value4 operator[](uint64_t key) const {
        auto it = data_.find(key);
        return it == data_.end() ? core::Value4(elem_width_, 0) : it->second;
    }
    core::Value4& operator[](const core::Value4& key) { return (*this)[key.to_uint64()]; }
    core::Value4 operator[](const core::Value4& key) const { return (*this)[key.to_uint64()]; }
    core::Value4& operator[](const core::Logic4& key) { return (*this)[key.is_one() ? 1u : 0u]; }
    core::Value4 operator[](const core::Logic4& key) const { return (*this)[key.is_one() ? 1u : 0u]; }

    uint32_t elem_width_;
    std::unordered_map<uint64_t, core::Value4> data_;
};

// Bounds-safe unpacked array: out-of-range reads give zero, writes are lost.
// Every element handed out for writing, and every change of the whole array, is
// noted in its change log (see core::ChangeLog); code that fills data_ directly
// goes through written_data().
class SvArray {
public:
    // Every element has the declared width (an initial value of another width is
    // cut or extended as an assignment would): code reading an element of at most
    // 64 bits relies on its planes being inline.
    SvArray(uint32_t elem_width, size_t size) : elem_width_(elem_width), data_(size, core::Value4(elem_width, 0)) {}
    SvArray(uint32_t elem_width, size_t size, const core::Value4& init)
        : elem_width_(elem_width), data_(size, sized(elem_width, init)) {}
    SvArray(uint32_t elem_width, std::initializer_list<core::Value4> init) : elem_width_(elem_width), data_(init) {
        size_elements();
    }
    SvArray(const SvArray&) = default;
    SvArray(SvArray&&) = default;

    // An assignment changes the whole array; the log stays this array's own.
    SvArray& operator=(const SvArray& other) {
        elem_width_ = other.elem_width_;
        if (!copy_inline_elements(other)) data_ = other.data_;
        changes_.note_all();
        return *this;
    }
    SvArray& operator=(SvArray&& other) noexcept {
        elem_width_ = other.elem_width_;
        data_ = std::move(other.data_);
        changes_.note_all();
        return *this;
    }
    SvArray& operator=(std::initializer_list<core::Value4> init) {
        data_.assign(init);
        size_elements();
        changes_.note_all();
        return *this;
    }

    // Element access sits in the inner loops of the generated models: the
    // in-range path is forced inline and the rare out-of-range (or unknown
    // index) path is a separate cold call, so the accessor stays small.
    [[gnu::always_inline]] core::Value4& operator[](uint64_t idx) {
        if (idx < data_.size()) [[likely]] {
            changes_.note(idx);
            return data_[idx];
        }
        return discard_slot();
    }
    [[gnu::always_inline]] core::Value4 operator[](uint64_t idx) const {
        if (idx < data_.size()) [[likely]]
            return data_[idx];
        return zero();
    }
    [[gnu::always_inline]] core::Value4& operator[](const core::Value4& idx) {
        return idx.has_unknown() ? discard_slot() : (*this)[idx.to_uint64()];
    }
    [[gnu::always_inline]] core::Value4 operator[](const core::Value4& idx) const {
        return idx.has_unknown() ? zero() : (*this)[idx.to_uint64()];
    }
    core::Value4& operator[](const core::Logic4& idx) { return (*this)[idx.is_one() ? 1u : 0u]; }
    core::Value4 operator[](const core::Logic4& idx) const { return (*this)[idx.is_one() ? 1u : 0u]; }

    size_t size() const { return data_.size(); }

    // Element `offset` where the caller knows it lies inside the array (generated
    // code for an index it found constant and in range): no bounds check. The
    // writing form notes the write as operator[] does.
    [[gnu::always_inline]] const core::Value4& element_inside(size_t offset) const { return data_.data()[offset]; }
    [[gnu::always_inline]] core::Value4& element_inside_for_write(size_t offset) {
        changes_.note(offset);
        return data_.data()[offset];
    }
    // Code that writes many elements together (a run of continuous assignments,
    // each writing one element) notes a change of the whole array once, before
    // its writes, and then writes each element with no note of its own: past the
    // log's kSlots notes a reader looks at every element anyway.
    void note_all_writes() { changes_.note_all(); }
    [[gnu::always_inline]] core::Value4& element_inside_noted_before(size_t offset) { return data_.data()[offset]; }

    // Copies the elements at the first `count` of `positions` (each inside both
    // arrays, which have one size) from `from`. Past what the change log keeps
    // per element, a single whole-array note stands for all of them.
    void copy_elements(const SvArray& from, const uint64_t* positions, size_t count) {
        if (count > core::ChangeLog::kSlots) {
            changes_.note_all();
        } else {
            for (size_t k = 0; k < count; ++k) changes_.note(positions[k]);
        }
        core::Value4* to = data_.data();
        const core::Value4* source = from.data_.data();
        for (size_t k = 0; k < count; ++k) to[positions[k]] = source[positions[k]];
    }

    // The elements for code that may change any of them (memory files, DPI
    // output arguments).
    std::vector<core::Value4>& written_data() {
        changes_.note_all();
        return data_;
    }
    const core::ChangeLog& change_log() const { return changes_; }
    // The log for code that writes elements through addresses it keeps (the
    // VPI signal bridge): it notes each element it writes.
    core::ChangeLog& log_of_direct_writes() { return changes_; }
    // A ref formal of an unpacked array of vectors is a plain vector of elements, so that a
    // routine's local array binds to it as well; the routine may write any element.
    operator std::vector<core::Value4>&() { return written_data(); }

    uint32_t elem_width_;
    std::vector<core::Value4> data_;

private:
    static core::Value4 sized(uint32_t width, const core::Value4& value) {
        return value.width() == width ? value : core::Value4(width, value);
    }
    // (An assignment keeps the width of its destination: elements of another
    // width are made anew.)
    void size_elements() {
        bool all_sized = true;
        for (const core::Value4& e : data_) all_sized = all_sized && e.width() == elem_width_;
        if (all_sized) return;
        std::vector<core::Value4> elements;
        elements.reserve(data_.size());
        for (const core::Value4& e : data_) elements.push_back(sized(elem_width_, e));
        data_.swap(elements);
    }

    // Arrays of one size whose elements all keep their planes inline (at most 64
    // bits) copy as bytes: the copies of eval()'s input checks, every time a
    // combinational run's inputs change, stay a block copy.
    bool copy_inline_elements(const SvArray& other) {
        const size_t n = data_.size();
        if (other.data_.size() != n || this == &other) return false;
        for (size_t i = 0; i < n; ++i)
            if (data_[i].word_count() > 2 || other.data_[i].word_count() > 2) return false;
        std::memcpy(static_cast<void*>(data_.data()), static_cast<const void*>(other.data_.data()),
                    n * sizeof(core::Value4));
        return true;
    }

    // Where an out-of-range write goes: a per-thread slot, fresh (zero) for
    // every such access, so discarded writes never reach a read.
    [[gnu::noinline, gnu::cold]] core::Value4& discard_slot() const {
        thread_local std::optional<core::Value4> discard;
        discard.emplace(elem_width_, 0);
        return *discard;
    }
    [[gnu::noinline, gnu::cold]] core::Value4 zero() const { return core::Value4(elem_width_, 0); }

    core::ChangeLog changes_;
};

// ---- Array queries. Bounds are index based: left and high are both the last index.

template <typename T>
concept SvPacked = requires(const T& t) { t.width(); };

template <typename T>
struct SvDimensionCount {
    static constexpr uint32_t all = 1;       // a packed element counts one dimension
    static constexpr uint32_t unpacked = 0;  // and no unpacked one
};
template <typename T, typename A>
struct SvDimensionCount<std::vector<T, A>> {
    static constexpr uint32_t all = 1 + SvDimensionCount<T>::all;
    static constexpr uint32_t unpacked = 1 + SvDimensionCount<T>::unpacked;
};
template <>
struct SvDimensionCount<SvArray> {
    static constexpr uint32_t all = 1;
    static constexpr uint32_t unpacked = 1;
};

inline int64_t sv_high(const SvArray& a) { return static_cast<int64_t>(a.size()) - 1; }
template <typename T>
int64_t sv_high(const std::vector<T>& v) { return static_cast<int64_t>(v.size()) - 1; }
template <SvPacked T>
int64_t sv_high(const T& v) { return static_cast<int64_t>(v.width()) - 1; }

inline int64_t sv_left(const SvArray& a) { return sv_high(a); }
template <typename T>
int64_t sv_left(const std::vector<T>& v) { return sv_high(v); }
template <SvPacked T>
int64_t sv_left(const T& v) { return sv_high(v); }

inline int64_t sv_size(const SvArray& a) { return static_cast<int64_t>(a.size()); }
template <typename T>
int64_t sv_size(const std::vector<T>& v) { return static_cast<int64_t>(v.size()); }
template <SvPacked T>
int64_t sv_size(const T& v) { return static_cast<int64_t>(v.width()); }

template <typename T>
uint32_t sv_dimensions(const T&) { return SvDimensionCount<T>::all; }
template <typename T>
uint32_t sv_unpacked_dimensions(const T&) { return SvDimensionCount<T>::unpacked; }

inline uint64_t sv_bits(const SvArray& a) {
    return a.size() == 0 ? 0 : static_cast<uint64_t>(a.size()) * a.data_[0].width();
}
template <SvPacked T>
uint64_t sv_bits(const T& v) { return v.width(); }
template <typename T>
uint64_t sv_bits(const std::vector<T>& v) {
    return v.empty() ? 0 : static_cast<uint64_t>(v.size()) * sv_bits(v[0]);
}

}  // namespace korvel::sim::helpers

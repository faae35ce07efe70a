/*
 * Copies values both ways between a model's signals and the entries of a VPI value store.
 * Registration appends narrow bindings (values packed in 64 bits) and wide ones (Value4); links
 * tie them to store entries, and checks remember the last copied value so that an unchanged signal
 * is passed over quickly. sync_vpi_to_module pushes inputs and pending client writes into the
 * model, and sync_module_to_vpi copies model values back. sync_watched instead leaves unwatched
 * entries behind, with the bridge as their source, and refresh fills those on demand. One size_t
 * names either kind of binding: i for narrow, ~i for wide.
 */
#include "korvel/vpi/signal_bridge.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

namespace {

using core::Logic4;
using core::Logic4State;

// Shifting a 64-bit value by 64 is undefined, so widths from 64 up return the value whole. Width 4
// masks with 0xF, and width 0 gives 0.
std::uint64_t mask_to(std::uint64_t value, std::uint32_t width) {
    return width >= 64 ? value : (value & ((std::uint64_t{1} << width) - 1));
}

bool is_pending(VpiValueContext& ctx, const std::string& name) {
    const VpiValueContext::StoreEntry* entry = ctx.find_entry(name);
    return entry != nullptr && entry->pending;
}

// A bit packed as aval in bit 0 and bval in bit 32 (X: bval only, Z: both).
std::uint64_t pack_bit(Logic4 bit) {
    // ONE packs to 0x1, X to 0x100000000 and Z to 0x100000001, so one 64-bit comparison tells all
    // four states apart.
    const Logic4State s = bit.state();
    const std::uint64_t a = (s == Logic4State::ONE || s == Logic4State::Z) ? 1 : 0;
    const std::uint64_t b = (s == Logic4State::X || s == Logic4State::Z) ? 1 : 0;
    return a | (b << 32);
}

// Inverse of pack_bit: the upper half chooses between X/Z and 0/1, the lower half then picks the
// state. 0x100000001 gives Z, 0x100000000 gives X and 0x1 gives ONE.
Logic4 unpack_bit(std::uint64_t v) {
    const auto a = static_cast<std::uint32_t>(v);
    const auto b = static_cast<std::uint32_t>(v >> 32);
    if (b) return Logic4(a ? Logic4State::Z : Logic4State::X);
    return Logic4(a != 0);
}

// Rounds up to whole 32-bit words: widths 1 to 32 take one word, 33 takes two and 0 takes none.
std::uint32_t word_count(std::uint32_t width) { return (width + 31) / 32; }

// The value of a typed narrow binding at `at`.
std::uint64_t read_narrow(SignalBridge::Access access, const void* at) {
    // Only Bit carries X and Z in the packed form. Real travels as its bit pattern, so comparing
    // two results compares bits: a NaN equals itself, while 0.0 and -0.0 differ. The default reads
    // a 32-bit word, so callers have to handle function-backed bindings before coming here.
    switch (access) {
    case SignalBridge::Access::Bit: return pack_bit(*static_cast<const Logic4*>(at));
    case SignalBridge::Access::BitElement: return static_cast<const Logic4*>(at)->to_uint64();
    case SignalBridge::Access::Real: return std::bit_cast<std::uint64_t>(*static_cast<const double*>(at));
    default: return *static_cast<const std::uint32_t*>(at);
    }
}

// `value` has the words of `copy` (`words` aval words, then as many bval words).
inline __attribute__((always_inline)) bool same_as_copy(const core::Value4& value, const std::uint32_t* copy, std::uint32_t words) {
    // The copy is sized by the binding's width, which can exceed that of the value. The words both
    // have are compared first, then the rest of the copy must be zero: a one-word value matches a
    // two-word copy only if the second aval and bval words are 0.
    const std::uint32_t n = std::min(words, value.word_count());
    const std::uint32_t* a = value.aval().data();
    const std::uint32_t* b = value.bval().data();
    for (std::uint32_t i = 0; i < n; ++i)
        if (copy[i] != a[i] || copy[words + i] != b[i]) return false;
    for (std::uint32_t i = n; i < words; ++i)
        if (copy[i] != 0 || copy[words + i] != 0) return false;
    return true;
}

}  // namespace

// ---- access to the model ---------------------------------------------------------------

std::uint64_t SignalBridge::SignalBinding::getter() const {
    // For function-backed storage, `functions` is an index into the bridge's vectors, not an
    // address, so a binding stays valid when those vectors grow.
    if (storage.access == Access::Functions) return bridge->narrow_getters_[storage.functions]();
    return read_narrow(storage.access, storage.address());
}

void SignalBridge::SignalBinding::setter(std::uint64_t value) const {
    void* at = storage.address();
    switch (storage.access) {
    case Access::Bit: *static_cast<Logic4*>(at) = unpack_bit(value); break;
    case Access::BitElement: *static_cast<Logic4*>(at) = Logic4(value != 0); break;
    case Access::Real: *static_cast<double*>(at) = std::bit_cast<double>(value); break;
    case Access::Word: *static_cast<std::uint32_t*>(at) = static_cast<std::uint32_t>(value); break;
    // The registered setter does the whole write, so this case returns before note_write, which
    // belongs to typed storage written in place.
    default: bridge->narrow_setters_[storage.functions](value); return;
    }
    storage.note_write();
}

// Hands out a reference to the model's own value. It follows later model writes, so store_wide
// keeps its words in wide_copies_ rather than keeping the reference.
const core::Value4& SignalBridge::WideSignalBinding::wide_getter() const {
    if (storage.access == Access::Functions) return bridge->wide_getters_[storage.functions]();
    return *static_cast<const core::Value4*>(storage.address());
}

void SignalBridge::WideSignalBinding::wide_setter(const core::Value4& value) const {
    if (storage.access == Access::Functions) {
        bridge->wide_setters_[storage.functions](value);
        return;
    }
    *static_cast<core::Value4*>(storage.address()) = value;
    storage.note_write();
}

// ---- registration ----------------------------------------------------------------------

void SignalBridge::add_narrow(const std::string& name, std::uint32_t width, Storage storage, bool is_input) {
    bindings_.push_back(SignalBinding{name, width, is_input, storage, this});
}

void SignalBridge::add_wide(const std::string& name, std::uint32_t width, Storage storage, bool is_input) {
    wide_bindings_.push_back(WideSignalBinding{name, width, is_input, storage, this});
    // Reserves the binding's place in the shared copy buffer: its aval words, then as many bval
    // words. A 40-bit signal takes 2 + 2 = 4 words. An offset is kept instead of a pointer because
    // the resize can move the buffer.
    wide_offsets_.push_back(wide_copies_.size());
    wide_copies_.resize(wide_copies_.size() + 2 * std::size_t{word_count(width)});
}

void SignalBridge::bind(const std::string& name, core::Logic4& bit, bool is_input) {
    add_narrow(name, 1, Storage{Access::Bit, &bit}, is_input);
}

void SignalBridge::bind(const std::string& name, double& real, bool is_input) {
    // A width of 64 lets the whole bit pattern of the double through mask_to uncut.
    add_narrow(name, 64, Storage{Access::Real, &real}, is_input);
}

void SignalBridge::bind(const std::string& name, core::Value4& value, std::uint32_t width, bool is_input) {
    add_wide(name, width, Storage{Access::Value, &value}, is_input);
}

void SignalBridge::add_element(const std::string& name, Storage storage, std::uint32_t width, bool is_input,
                               bool two_dimensional, const core::ChangeLog* log) {
    // Elements of one array (row) are registered one after the other.
    const std::uint32_t row = two_dimensional ? storage.row : kNoGroup;
    // Only the last group is compared, so the elements of an array must be registered without a
    // gap to share one; switching between two arrays opens a new group each time. The row takes
    // part in the comparison only for two-dimensional arrays. A new group starts with no first
    // address, so refresh_groups treats it as moved once it finds one.
    if (groups_.empty() || groups_.back().array != storage.object || groups_.back().element_at != storage.element_at ||
        groups_.back().row != row)
        groups_.push_back(Group{storage.object, storage.element_at, row, nullptr, 1, log});
    storage.group = static_cast<std::uint32_t>(groups_.size() - 1);
    if (storage.access == Access::BitElement)
        add_narrow(name, width, storage, is_input);
    else
        add_wide(name, width, storage, is_input);
}

void SignalBridge::register_signal(const std::string& name, std::uint32_t width,
                                   std::function<std::uint64_t()> getter, std::function<void(std::uint64_t)> setter,
                                   bool is_input) {
    Storage storage;
    // The index is taken before the pushes, and both vectors grow together, so the same number
    // finds the getter and its setter.
    storage.functions = static_cast<std::uint32_t>(narrow_getters_.size());
    narrow_getters_.push_back(std::move(getter));
    narrow_setters_.push_back(std::move(setter));
    add_narrow(name, width, storage, is_input);
}

void SignalBridge::register_signal(const std::string& name, std::uint32_t width, std::uint32_t* storage,
                                   bool is_input) {
    add_narrow(name, width, Storage{Access::Word, storage}, is_input);
}

void SignalBridge::register_wide_signal(const std::string& name, std::uint32_t width,
                                        std::function<const core::Value4&()> getter,
                                        std::function<void(const core::Value4&)> setter, bool is_input) {
    Storage storage;
    // Same pairing as for narrow functions, but in the wide vectors: a narrow and a wide binding
    // may carry the same index without meeting.
    storage.functions = static_cast<std::uint32_t>(wide_getters_.size());
    wide_getters_.push_back(std::move(getter));
    wide_setters_.push_back(std::move(setter));
    add_wide(name, width, storage, is_input);
}

// ---- store entries ---------------------------------------------------------------------

void SignalBridge::index_bindings() {
    // Rebuilt only when the number of bindings has changed. Wide bindings go in as ~i, which
    // counts down from the largest size_t, so `index < bindings_.size()` is enough to tell the
    // kinds apart, and ~ applied again gives the position back. A name may be present more than
    // once; sync_vpi_to_module walks all its matches.
    const std::size_t total = bindings_.size() + wide_bindings_.size();
    if (total == indexed_count_) return;
    by_name_.clear();
    for (std::size_t i = 0; i < bindings_.size(); ++i) by_name_.emplace(bindings_[i].vpi_name, i);
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) by_name_.emplace(wide_bindings_[i].vpi_name, ~i);
    indexed_count_ = total;
}

void SignalBridge::describe(Link& link, const Storage& storage, std::uint32_t words, std::size_t offset) {
    link.access = storage.access;
    link.group = storage.group;
    // Only a plain member keeps a fixed address. An array element gets none because its array can
    // move its storage, and a function-backed binding has no address to keep.
    link.address = storage.group == kNoGroup && storage.access != Access::Functions ? storage.object : nullptr;
    link.words = words;
    link.offset = static_cast<std::uint32_t>(offset);
}

// Finds arrays whose storage moved by comparing the address of their first element with the one
// seen last time. One move drops the checks of the grouped bindings of all arrays, not just the
// moved one, since a check holds a raw element address. The result tells the caller to leave its
// fast path for this round.
bool SignalBridge::refresh_groups() {
    bool moved = false;
    for (Group& group : groups_) {
        void* first = group.element_at(group.array, group.row == kNoGroup ? 0 : group.row, 0);
        if (first == group.first) continue;
        group.first = first;
        ++group.epoch;
        moved = true;
    }
    if (!moved) return false;
    // Element addresses are found again by the full look at each binding.
    for (std::size_t i = 0; i < narrow_checks_.size(); ++i)
        if (narrow_links_[i].group != kNoGroup) narrow_checks_[i].at = nullptr;
    for (std::size_t i = 0; i < wide_checks_.size(); ++i)
        if (wide_links_[i].group != kNoGroup) drop_wide_check(i);
    return true;
}

// Rebuilds the per-binding tables from the registered bindings. The old links are needed by
// unsort, so it has to run before they are overwritten, and it runs only if they belong to this
// context and store generation; otherwise their entry pointers must not be followed.
void SignalBridge::reset_links(const VpiValueContext& ctx) {
    // Bindings were added: entries left behind are stored again first.
    if (linked_ctx_ == &ctx && linked_generation_ == ctx.store_generation()) unsort();
    feeds_made_ = false;
    narrow_inputs_.clear();
    for (std::size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].is_input) narrow_inputs_.push_back(i);
    wide_inputs_.clear();
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i)
        if (wide_bindings_[i].is_input) wide_inputs_.push_back(i);
    narrow_links_.assign(bindings_.size(), Link{});
    for (std::size_t i = 0; i < bindings_.size(); ++i) describe(narrow_links_[i], bindings_[i].storage, 0, 0);
    wide_links_.assign(wide_bindings_.size(), Link{});
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i)
        describe(wide_links_[i], wide_bindings_[i].storage, word_count(wide_bindings_[i].width), wide_offsets_[i]);
    for (std::size_t i : narrow_inputs_) narrow_links_[i].input = true;
    for (std::size_t i : wide_inputs_) wide_links_[i].input = true;
    narrow_checks_.assign(bindings_.size(), NarrowCheck{});
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        narrow_checks_[i].access = narrow_links_[i].access;
        narrow_checks_[i].input = narrow_links_[i].input;
    }
    // A check without an address fails the quick comparison, so a binding's first copy goes
    // through copy_wide, which looks up the entry.
    wide_checks_.assign(wide_bindings_.size(), WideCheck{});
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i)
        wide_checks_[i] = WideCheck{nullptr, wide_links_[i].offset, wide_links_[i].words, wide_links_[i].input};
    // Has to follow the assignment of wide_checks_, because it writes each member's group slot
    // into them.
    link_logged_groups();
    // Makes the next sync_watched do a full copy, which finds the entries, before it sorts
    // bindings into watched and left behind.
    complete_ = false;
    sorted_ = false;
    eager_narrow_.clear();
    eager_wide_.clear();
    linked_ctx_ = &ctx;
    linked_generation_ = ctx.store_generation();
}

// Gives each array with a change log a table from element row to wide binding, so that a row read
// from the log leads straight to the binding to look at. An array with two bindings for one row
// falls back to ordinary checking.
void SignalBridge::link_logged_groups() {
    logged_.clear();
    std::vector<std::uint32_t> logged_of(groups_.size(), kNoGroup);
    for (std::size_t i = 0; i < wide_bindings_.size(); ++i) {
        const Storage& storage = wide_bindings_[i].storage;
        if (storage.group == kNoGroup || groups_[storage.group].log == nullptr) continue;
        std::uint32_t& slot = logged_of[storage.group];
        if (slot == kNoGroup) {
            slot = static_cast<std::uint32_t>(logged_.size());
            logged_.push_back(LoggedGroup{storage.group, {}, 0, false, false});
        }
        std::vector<std::size_t>& members = logged_[slot].members;
        // Rows without a binding keep kNoBinding: with only rows 0 and 3 bound, the table has four
        // places and the middle two stay empty.
        if (members.size() <= storage.row) members.resize(std::size_t{storage.row} + 1, kNoBinding);
        wide_checks_[i].logged = slot;
        if (members[storage.row] == kNoBinding) {
            members[storage.row] = i;
            continue;
        }
        // Two bindings of one element: the group is always looked at in full.
        for (std::size_t member : members)
            if (member != kNoBinding) wide_checks_[member].logged = kNoGroup;
        wide_checks_[i].logged = kNoGroup;
        // Clearing the log in the group also makes the rest of this loop, and later rebuilds, pass
        // over the array's other elements.
        groups_[storage.group].log = nullptr;
    }
    // Erasing moves later groups to lower slots, so the slot numbers already written into the
    // checks are set again below. If slot 0 goes, the members of slot 1 must now say 0.
    std::erase_if(logged_, [this](const LoggedGroup& g) { return groups_[g.group].log == nullptr; });
    for (std::size_t slot = 0; slot < logged_.size(); ++slot)
        for (std::size_t member : logged_[slot].members)
            if (member != kNoBinding) wide_checks_[member].logged = static_cast<std::uint32_t>(slot);
    // Filled in ascending order, so copying from this list keeps registration order among the
    // bindings outside the logs.
    unlogged_wide_.clear();
    for (std::size_t i = 0; i < wide_checks_.size(); ++i)
        if (wide_checks_[i].logged == kNoGroup) unlogged_wide_.push_back(i);
}

// Resolves the binding's store entry once and remembers the outcome, including that the name is
// unreachable. `index` is i or ~i, and the entry is tagged with it. An entry with several writers
// is marked shared, which takes its bindings off the quick comparison, because an unchanged model
// value no longer proves that the entry still holds it.
SignalBridge::StoreEntry* SignalBridge::find_entry(VpiValueContext& ctx, Link& link, std::size_t index,
                                                   const std::string& name, std::uint32_t width) {
    link.entry = ctx.reachable_entry(name, width);
    link.state = link.entry ? Link::State::Found : Link::State::Unreachable;
    if (!link.entry) return nullptr;
    // Tag the entry with its binding, so that a client write finds it without a
    // name lookup.
    StoreEntry& entry = *link.entry;
    if (entry.bridge == nullptr) {
        entry.bridge = this;
        entry.binding = index;
    } else if (entry.bridge != this) {
        entry.binding_shared = true;  // another bridge stores into it too
    } else if (entry.binding != index) {
        // Both bindings of the name store into the entry: neither may take it as
        // holding its own value.
        entry.binding_shared = true;
        // The tag still names the binding that came first. Its link has to be marked too, as it
        // was set up when the entry had one writer, and its check is dropped so that it stops
        // trusting the old comparison.
        const std::size_t other = entry.binding;
        if (other < bindings_.size()) {
            if (other < narrow_links_.size()) narrow_links_[other].shared = true;
        } else if (~other < wide_links_.size()) {
            wide_links_[~other].shared = true;
        }
        drop_check(other);
    }
    // The flag stays in the entry, so a third binding of the name, or one arriving after another
    // bridge tagged the entry, becomes shared here as well.
    link.shared = entry.binding_shared;
    if (link.shared) drop_check(index);
    return link.entry;
}

// Stores the model's value unless the entry is known to hold it already. For an entry left behind,
// nothing is written to the store: the link's copy moves on and the change is only counted.
void SignalBridge::store_narrow(VpiValueContext& ctx, std::size_t index, Link& link, bool unchanged) {
    const SignalBinding& binding = bindings_[index];
    const Storage& storage = binding.storage;
    const std::uint64_t v = storage.access == Access::Functions ? binding.getter()
                                                                : read_narrow(storage.access, model_address(storage, link));
    StoreEntry* entry = entry_of(ctx, link, index, binding.vpi_name, binding.width > 32 ? binding.width : 0);
    if (!entry) return;
    if (entry->source == this) {
        // Left behind: only compared with the model's value at the last copy.
        if (link.copied && link.value == v) return;
        link.copied = true;
        link.value = v;
        // sync_watched returns this count to its caller; the entry itself gets the value when
        // refresh is asked for it.
        ++unstored_changes_;
        return;
    }
    // The entry still holds what this binding stored from the same model value.
    if (link.value == v && still_stored(link, unchanged)) return;
    ctx.store_narrow(*entry, v, binding.width);
    link.copied = true;
    link.value = v;
    link.version = entry->version;
}

// Wide counterpart of store_narrow. The last copied words live in wide_copies_ instead of the
// link, and the model's value is compared with them word by word.
void SignalBridge::store_wide(VpiValueContext& ctx, std::size_t index, Link& link, bool unchanged) {
    const WideSignalBinding& binding = wide_bindings_[index];
    const Storage& storage = binding.storage;
    const core::Value4& v = storage.access == Access::Functions
                                ? binding.wide_getter()
                                : *static_cast<const core::Value4*>(model_address(storage, link));
    StoreEntry* entry = entry_of(ctx, link, ~index, binding.vpi_name, binding.width);
    if (!entry) return;
    const std::uint32_t words = word_count(binding.width);
    std::uint32_t* copy = wide_copies_.data() + wide_offsets_[index];
    const bool behind = entry->source == this;
    if (behind) {
        // Left behind: only compared with the model's value at the last copy.
        if (link.copied && same_as_copy(v, copy, words)) return;
        // Falls through to the copying below although the entry is not written. Without that, the
        // same change would be counted again by the next copy.
        ++unstored_changes_;
    } else {
        if (still_stored(link, unchanged) && same_as_copy(v, copy, words)) return;
        ctx.store_value4(*entry, v, binding.width);
        link.version = entry->version;
    }
    // The aval words fill the first half of the binding's place and the bval words the second, the
    // layout same_as_copy expects.
    for (std::uint32_t i = 0; i < words; ++i) {
        copy[i] = v.aval_word(i);
        copy[words + i] = v.bval_word(i);
    }
    link.copied = true;
}

// ---- store -> model --------------------------------------------------------------------

void SignalBridge::push_narrow(const SignalBinding& binding, const SignalValue& entry) const {
    // Words the entry lacks count as zero. Width 1 passes aval and bval in pack_bit's form; wider
    // signals pass only the aval words. At width 40, aval words 0xFFFFFFFF and 0x1FF join to
    // 0x1FFFFFFFFFF and are cut to 0xFFFFFFFFFF.
    const std::uint64_t a0 = entry.num_words > 0 ? entry.aval[0] : 0;
    const std::uint64_t b0 = entry.num_words > 0 ? entry.bval[0] : 0;
    std::uint64_t value = 0;
    if (binding.width == 1) {
        value = (a0 & 1u) | ((b0 & 1u) << 32);
    } else if (binding.width <= 32) {
        value = mask_to(a0, binding.width);
    } else {
        const std::uint64_t a1 = entry.num_words > 1 ? entry.aval[1] : 0;
        value = mask_to(a0 | (a1 << 32), binding.width);
    }
    binding.setter(value);
}

void SignalBridge::push_wide(const WideSignalBinding& binding, const SignalValue& entry) const {
    const std::uint32_t words = word_count(binding.width);
    // A member of the binding's width takes the words in place: no value is built.
    // An element is noted as written only when a word changed (a forced value is
    // put back after every evaluation, mostly into an element that still holds it).
    if (binding.storage.access != Access::Functions) {
        auto* member = static_cast<core::Value4*>(binding.storage.address());
        if (member->width() == binding.width) {
            bool changed = false;
            // Change is judged by what the member reads before and after set_word, not by the
            // entry's words. Comparing with the entry instead could report a write whenever the
            // entry carries bits the member does not keep.
            for (std::uint32_t i = 0; i < words; ++i) {
                const std::uint32_t a = member->aval_word(i);
                const std::uint32_t b = member->bval_word(i);
                member->set_word(i, i < entry.num_words ? entry.aval[i] : 0, i < entry.num_words ? entry.bval[i] : 0);
                changed = changed || member->aval_word(i) != a || member->bval_word(i) != b;
            }
            if (changed) binding.storage.note_write();
            return;
        }
    }
    // Reached by function-backed bindings and by members whose current width differs from the
    // binding's. The value is built at the binding's width, with zeros for words the entry lacks,
    // and the setter takes it from there.
    core::Value4 value(binding.width, 0);
    for (std::uint32_t i = 0; i < words; ++i) {
        const std::uint32_t a = i < entry.num_words ? entry.aval[i] : 0;
        const std::uint32_t b = i < entry.num_words ? entry.bval[i] : 0;
        value.set_word(i, a, b);
    }
    binding.wide_setter(value);
}

// Brings the model up to date with the clients before it evaluates. Inputs are pushed on each
// call, whether written or not; other bindings are pushed only if their entry has a pending write.
// The inputs go first, because the pending loop relies on them having been handled.
void SignalBridge::sync_vpi_to_module(VpiValueContext& ctx) {
    check_links(ctx);
    // Before the model evaluates it still holds what the last copy saw: entries
    // becoming watched are brought up to date now, so that the next copy reports
    // only what changes from here on.
    if (sorted_ && watch_changed(ctx)) sort_by_watch(ctx);
    if (!feeds_made_) make_feeds(ctx);
    // The quick form works only if each reachable narrow input is a single Logic4 bit; one input
    // of another kind sends all narrow inputs through the general loop.
    if (all_bit_inputs_) {
        // A bit input takes the entry's state; a bit that holds it already is
        // left alone (bits note no writes).
        for (const BitFeed& feed : bit_feeds_) {
            const SignalValue& value = feed.entry->value;
            // Builds the state number as aval + 2 * bval, so it depends on how Logic4State is
            // numbered: aval 0 with bval 1 gives 2, which has to be X, and both set give 3, which
            // has to be Z.
            const auto state = static_cast<Logic4State>((value.aval[0] & 1u) | ((value.bval[0] & 1u) << 1));
            if (feed.bit->state() != state) *feed.bit = Logic4(state);
        }
    } else {
        for (const std::size_t i : narrow_inputs_) {
            const SignalBinding& binding = bindings_[i];
            if (StoreEntry* entry = entry_of(ctx, narrow_links_[i], i, binding.vpi_name, 0))
                push_narrow(binding, entry->value);
        }
    }
    for (const std::size_t i : wide_inputs_) {
        const WideSignalBinding& binding = wide_bindings_[i];
        if (StoreEntry* entry = entry_of(ctx, wide_links_[i], ~i, binding.vpi_name, 0)) push_wide(binding, entry->value);
    }
    if (!ctx.has_pending_writes()) return;
    // Deposits, forces and releases of signals that are not top-level inputs.
    for (const StoreEntry* pending : ctx.pending_model_writes()) {
        const SignalValue& entry = pending->value;
        // An entry tagged by this bridge alone leads straight to its binding. An untagged or
        // shared one, or one tagged by another bridge, is resolved by name below, which reaches
        // each binding registered under that name.
        if (pending->bridge == this && !pending->binding_shared) {
            const std::size_t index = pending->binding;
            if (index < narrow_links_.size() && narrow_links_[index].input) {
                // An input written by a client (a clock edge) reached the model
                // above: only the copy it stored before is no longer in the entry.
                narrow_checks_[index].at = nullptr;
                narrow_links_[index].copied = false;
                continue;
            }
            push_pending(index, entry);
            continue;
        }
        index_bindings();
        auto [first, last] = by_name_.equal_range(*pending->name);
        for (auto it = first; it != last; ++it) push_pending(it->second, entry);
    }
    // Cleared only after the loop, when the model has the values. While writes are pending,
    // held_back keeps the model's older value from overwriting what the client wrote.
    ctx.clear_pending_writes();
}

// Prepares the pointer pairs for the quick input loop. They stay in use until reset_links clears
// feeds_made_, so they must not outlive the links they were made from.
void SignalBridge::make_feeds(VpiValueContext& ctx) {
    bit_feeds_.clear();
    all_bit_inputs_ = true;
    for (const std::size_t i : narrow_inputs_) {
        const SignalBinding& binding = bindings_[i];
        // An input no handle reaches stays so until the links are made again.
        const StoreEntry* entry = entry_of(ctx, narrow_links_[i], i, binding.vpi_name, 0);
        if (!entry) continue;
        // Testing for empty words here lets the quick loop read aval[0] and bval[0] without
        // testing again.
        if (binding.storage.access != Access::Bit || binding.width != 1 || entry->value.num_words == 0 ||
            entry->value.aval.empty() || entry->value.bval.empty()) {
            all_bit_inputs_ = false;
            continue;
        }
        bit_feeds_.push_back(BitFeed{static_cast<Logic4*>(binding.storage.object), entry});
    }
    feeds_made_ = true;
}

void SignalBridge::push_pending(std::size_t index, const SignalValue& entry) {
    // The client's value is in the entry now, not the one the binding stored.
    drop_check(index);
    // An input is only marked as no longer copied, not pushed: the input loops of
    // sync_vpi_to_module have already given it this value.
    if (index < bindings_.size()) {
        narrow_links_[index].copied = false;
        if (!bindings_[index].is_input) push_narrow(bindings_[index], entry);
    } else {
        wide_links_[~index].copied = false;
        if (!wide_bindings_[~index].is_input) push_wide(wide_bindings_[~index], entry);
    }
}

// ---- model -> store --------------------------------------------------------------------

namespace {

// What the bridge does with a binding in a model -> store copy.
enum class Hold { None, Pending, Forced };

// Uses the flags of the entry the link already knows and searches by name only if there is none.
// Pending is tested first, so a binding that is both pending and forced is left alone rather than
// pushed.
Hold hold_of(VpiValueContext& ctx, const VpiValueContext::StoreEntry* known, const std::string& name,
             bool any_pending, bool any_forced) {
    if (any_pending && (known ? known->pending : is_pending(ctx, name))) return Hold::Pending;
    if (any_forced && (known ? known->forced : ctx.is_forced(name))) return Hold::Forced;
    return Hold::None;
}

// A binding whose value a client wrote and the model has not taken yet stays as
// it is; a forced one gets the forced value put back into the model (`push`).
// True when the binding was one of those.
template <class Push>
bool held_back(VpiValueContext& ctx, const VpiValueContext::StoreEntry* known, const std::string& name,
               bool any_pending, bool any_forced, Push push) {
    // The two flags speak for the whole context, so with no write pending and no force anywhere,
    // no entry or name is looked at.
    if (!any_pending && !any_forced) return false;
    const Hold hold = hold_of(ctx, known, name, any_pending, any_forced);
    if (hold == Hold::Forced)
        if (const SignalValue* entry = ctx.find_value(name)) push(*entry);
    return hold != Hold::None;
}

}  // namespace

void SignalBridge::copy_narrow(VpiValueContext& ctx, std::size_t index, bool unchanged, bool any_pending,
                               bool any_forced) {
    Link& link = narrow_links_[index];
    const SignalBinding& binding = bindings_[index];
    if (held_back(ctx, link.entry, binding.vpi_name, any_pending, any_forced,
                  [&](const SignalValue& entry) { push_narrow(binding, entry); }))
        return;
    store_narrow(ctx, index, link, unchanged);
    update_check(index, link);
}

void SignalBridge::copy_wide(VpiValueContext& ctx, std::size_t index, bool unchanged, bool any_pending,
                             bool any_forced) {
    Link& link = wide_links_[index];
    const WideSignalBinding& binding = wide_bindings_[index];
    if (held_back(ctx, link.entry, binding.vpi_name, any_pending, any_forced,
                  [&](const SignalValue& entry) { push_wide(binding, entry); }))
        return;
    store_wide(ctx, index, link, unchanged);
    update_wide_check(index, link);
}

// Full copy from model to store, with inputs only on request. Each binding is first tried against
// its check; those that fail it go through copy_narrow or copy_wide. A moved array, an outside
// write, a pending write or a force switches the quick comparison off for the whole round.
void SignalBridge::copy_to_store(VpiValueContext& ctx, bool include_inputs) {
    check_links(ctx);
    const bool moved = refresh_groups();
    // Compares the context's count of outside writes with the one noted at the end of the previous
    // full copy; equal counts mean that only this bridge has written since.
    const bool unchanged = seen_outside_writes_ == ctx.outside_writes();
    const bool any_pending = ctx.has_pending_writes();
    const bool any_forced = ctx.has_forced();
    // A value equal to the one its binding stored needs nothing more while only
    // this bridge wrote entries.
    const bool fast = unchanged && !any_pending && !any_forced && !moved;
    const std::size_t narrow_count = narrow_checks_.size();
    // The loop keeps a raw pointer to the checks while copy_narrow updates them, so nothing called
    // from it may resize narrow_checks_.
    const NarrowCheck* narrow = narrow_checks_.data();
    for (std::size_t i = 0; i < narrow_count; ++i) {
        const NarrowCheck& check = narrow[i];
        if (check.input && !include_inputs) continue;
        if (fast && check.at && read_narrow(check.access, check.at) == check.value) continue;
        copy_narrow(ctx, i, unchanged, any_pending, any_forced);
    }
    // Arrays reporting their writes are looked at through their logs while every
    // member's check holds on its own and nothing but the model changed.
    bool all_by_log = true;
    for (LoggedGroup& logged : logged_) {
        // An array that is not clean gets a full look in this round, after which settle_logged
        // decides whether its log will do next time. Copies that include inputs do not use the
        // logs, as copy_logged passes over inputs.
        logged.by_log = fast && !include_inputs && logged.clean;
        all_by_log = all_by_log && logged.by_log;
    }
    const WideCheck* wide = wide_checks_.data();
    const std::uint32_t* copies = wide_copies_.data();
    auto copy = [&](std::size_t i) {
        const WideCheck& check = wide[i];
        if (check.input && !include_inputs) return;
        if (check.logged != kNoGroup && logged_[check.logged].by_log) return;
        if (fast && check.at && same_as_copy(*check.at, copies + check.offset, check.words)) return;
        copy_wide(ctx, i, unchanged, any_pending, any_forced);
    };
    // Bindings are copied in registration order (two bindings of one name store
    // last what the later one holds); the logged groups' members need no place
    // in that order while they are all looked at through their logs.
    if (all_by_log && !logged_.empty()) {
        for (const std::size_t i : unlogged_wide_) copy(i);
    } else {
        for (std::size_t i = 0; i < wide_checks_.size(); ++i) copy(i);
    }
    // Runs after the loop above, so an array that was looked at in full has its copies in place
    // when settle_logged takes the log as read.
    for (LoggedGroup& logged : logged_) {
        if (logged.by_log)
            copy_logged(ctx, logged);
        else
            settle_logged(logged);
    }
    // Until a full copy gets here, sync_watched still sees the difference in this count and keeps
    // taking the full path.
    seen_outside_writes_ = ctx.outside_writes();
    complete_ = true;
}

// A difference in either count since the last sort calls for a new one, since entries may have
// gained or lost a watcher.
bool SignalBridge::watch_changed(const VpiValueContext& ctx) const {
    return sorted_registrations_ != ctx.value_change_registrations() ||
           sorted_watchers_ != ctx.count_active_callbacks(cbValueChange);
}

// Divides the non-input bindings in two. Eager ones are checked by each sync_watched at rest; the
// others are left behind, with this bridge named as the source of their entry.
void SignalBridge::sort_by_watch(VpiValueContext& ctx) {
    ctx.watched_names(watched_);
    // Ordered by the text of the names, not by pointer, to match the binary search in sort_link,
    // where a watched name and an entry's name may be different string objects.
    std::sort(watched_.begin(), watched_.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    eager_narrow_.clear();
    eager_wide_.clear();
    for (std::size_t i = 0; i < narrow_links_.size(); ++i) sort_link(narrow_links_[i], i, watched_, eager_narrow_);
    for (std::size_t i = 0; i < wide_links_.size(); ++i) sort_link(wide_links_[i], ~i, watched_, eager_wide_);
    // Remembers whether an eager binding is an array element; if none is, sync_watched at rest
    // need not look for moved arrays.
    eager_elements_ = false;
    for (std::size_t i : eager_narrow_) eager_elements_ = eager_elements_ || narrow_links_[i].group != kNoGroup;
    for (std::size_t i : eager_wide_) eager_elements_ = eager_elements_ || wide_links_[i].group != kNoGroup;
    sorted_registrations_ = ctx.value_change_registrations();
    sorted_watchers_ = ctx.count_active_callbacks(cbValueChange);
    sorted_ = true;
}

void SignalBridge::sort_link(Link& link, std::size_t index, const std::vector<const std::string*>& watched,
                             std::vector<std::size_t>& eager) {
    // Inputs take their values from clients, never from the model; a name no
    // handle reaches has no entry.
    if (link.input || link.state == Link::State::Unreachable) return;
    // Turns the i or ~i form into a plain position, as each eager list holds one kind only.
    const std::size_t position = index < bindings_.size() ? index : ~index;
    StoreEntry* entry = link.state == Link::State::Found ? link.entry : nullptr;
    const bool is_watched =
        entry != nullptr && std::binary_search(watched.begin(), watched.end(), entry->name,
                                               [](const std::string* a, const std::string* b) { return *a < *b; });
    // Leaving an entry behind requires that this binding is its only writer and that nobody
    // watches it. A binding whose entry has not been looked up yet is eager too, so that the next
    // copy finds it.
    if (entry == nullptr || link.shared || entry->binding_shared || entry->bridge != this || is_watched) {
        // An entry that was behind and is now watched gets its value first, so the change missed
        // meanwhile is not reported later as a new one.
        if (entry != nullptr && entry->source == this) store_again(link, index);
        eager.push_back(position);
        return;
    }
    if (entry->source != this) {
        // It holds what the last copy stored.
        entry->source = this;
        // An equal epoch marks the entry as current. The increment in sync_watched then puts all
        // such entries out of date at once, without visiting them.
        entry->fresh_at = epoch;
    }
}

// Turns an entry left behind into an ordinary one. It is brought up to date while its source still
// names this bridge, and only then is the source cleared. Callers must have checked that the
// link's entry was found.
void SignalBridge::store_again(Link& link, std::size_t index) {
    VpiValueContext::bring_up_to_date(*link.entry);
    link.entry->source = nullptr;
    // The link's copy is what the model held at the last copy, not what the
    // entry holds: the next copy compares with the entry.
    link.copied = false;
    drop_check(index);
}

// Ends the leaving behind of entries, so that the following full copy writes to the store again.
// Clearing sorted_ makes the next sync_watched sort anew.
void SignalBridge::unsort() {
    if (!sorted_) return;
    for (std::size_t i = 0; i < narrow_links_.size(); ++i) {
        Link& link = narrow_links_[i];
        if (link.state == Link::State::Found && link.entry->source == this) store_again(link, i);
    }
    for (std::size_t i = 0; i < wide_links_.size(); ++i) {
        Link& link = wide_links_[i];
        if (link.state == Link::State::Found && link.entry->source == this) store_again(link, ~i);
    }
    sorted_ = false;
}

// Keeps watched entries current at low cost and returns how many entries left behind were seen to
// change. That count comes from the full path only; the path at rest checks eager bindings and
// returns 0.
int SignalBridge::sync_watched(VpiValueContext& ctx, bool at_rest) {
    check_links(ctx);
    if (!complete_) {
        // Links every binding first.
        copy_to_store(ctx, false);
        // Nothing can be behind yet: reset_links clears sorted_ together with complete_, so this
        // copy stored into the entries directly and left no change uncounted.
        return 0;
    }
    if (!sorted_) sort_by_watch(ctx);
    // Every entry left behind is behind from now on.
    ++epoch;
    unstored_changes_ = 0;
    // The short path holds only with the model at rest and nothing pending, forced or written from
    // outside. Otherwise all non-input bindings are gone through, and changes to entries left
    // behind are counted on the way.
    if (!at_rest || ctx.has_pending_writes() || ctx.has_forced() || seen_outside_writes_ != ctx.outside_writes()) {
        copy_to_store(ctx, false);
        return unstored_changes_;
    }
    const bool fast = !(eager_elements_ && refresh_groups());
    for (const std::size_t i : eager_narrow_) {
        const NarrowCheck& check = narrow_checks_[i];
        if (fast && check.at && read_narrow(check.access, check.at) == check.value) continue;
        // The constant arguments repeat what the test above established: no outside writes,
        // nothing pending and nothing forced.
        copy_narrow(ctx, i, true, false, false);
    }
    for (const std::size_t i : eager_wide_) {
        const WideCheck& check = wide_checks_[i];
        if (fast && check.at && same_as_copy(*check.at, wide_copies_.data() + check.offset, check.words)) continue;
        copy_wide(ctx, i, true, false, false);
    }
    return 0;
}

// Fills an entry left behind from the model. It is marked fresh even if its value is kept, as that
// holds for this epoch too. The link's copy is not touched, so the next full copy still counts the
// change.
void SignalBridge::refresh(StoreEntry& entry) {
    entry.fresh_at = epoch;
    // A client's value stands until the model has taken it; a forced one holds.
    if (entry.pending || entry.forced || entry.binding_shared) return;
    const std::size_t index = entry.binding;
    if (index < bindings_.size()) {
        VpiValueContext::refresh_narrow(entry, bindings_[index].getter(), bindings_[index].width);
    } else if (~index < wide_bindings_.size()) {
        VpiValueContext::refresh_value4(entry, wide_bindings_[~index].wide_getter(), wide_bindings_[~index].width);
    }
}

// Entries left behind name this bridge as their source and would keep a dangling pointer. They are
// released without a last update. When bindings are sorted, linked_ctx_ is read here, so the
// context must still exist; after a change of store generation, the entry pointers are not
// followed.
SignalBridge::~SignalBridge() {
    if (!sorted_ || linked_ctx_ == nullptr || linked_generation_ != linked_ctx_->store_generation()) return;
    for (const std::vector<Link>* links : {&narrow_links_, &wide_links_})
        for (const Link& link : *links)
            if (link.state == Link::State::Found && link.entry->source == this) link.entry->source = nullptr;
}

// Looks only at the elements the array's log names since the last time. The count is read once at
// the start, so writes logged later are left for the next copy.
void SignalBridge::copy_logged(VpiValueContext& ctx, LoggedGroup& logged) {
    const core::ChangeLog& log = *groups_[logged.group].log;
    const std::uint64_t count = log.count();
    if (count == logged.seen) return;
    auto look = [&](std::size_t row) {
        if (row >= logged.members.size() || logged.members[row] == kNoBinding) return;
        const std::size_t i = logged.members[row];
        const WideCheck& check = wide_checks_[i];
        if (check.input) return;
        if (check.at && same_as_copy(*check.at, wide_copies_.data() + check.offset, check.words)) return;
        copy_wide(ctx, i, true, false, false);
        // A member whose check cannot stand alone makes the next full copy look at the whole array
        // again.
        if (!member_clean(i)) logged.clean = false;
    };
    // Here the log stands for all elements instead of naming them, so each row is looked at.
    if (log.all_since(logged.seen)) {
        for (std::size_t row = 0; row < logged.members.size(); ++row) look(row);
    } else {
        // With seen 5 and count 8, records 5, 6 and 7 are read. An element logged twice does no
        // harm: once copied and given a check, the second look finds it equal.
        for (std::uint64_t n = logged.seen; n < count; ++n) look(static_cast<std::size_t>(log.index_of(n)));
    }
    logged.seen = count;
}

// Called after a full look at the array, so log records up to now are already covered. The log may
// replace that look next time only if each member's check is clean.
void SignalBridge::settle_logged(LoggedGroup& logged) {
    logged.seen = groups_[logged.group].log->count();
    logged.clean = true;
    for (std::size_t member : logged.members)
        if (member != kNoBinding && !member_clean(member)) logged.clean = false;
}

void SignalBridge::sync_module_to_vpi(VpiValueContext& ctx) {
    check_links(ctx);
    // Entries left behind must be taken back first; otherwise the copy would only count their
    // changes instead of storing them.
    unsort();
    copy_to_store(ctx, false);
}

void SignalBridge::initial_sync_module_to_vpi(VpiValueContext& ctx) {
    check_links(ctx);
    unsort();
    // Inputs are included so that their entries start from what the model holds. Later copies
    // leave them out, since inputs then flow from the store to the model.
    copy_to_store(ctx, true);
}

}  // namespace korvel::vpi

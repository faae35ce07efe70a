#pragma once
// Connects the members of a generated model to the VPI value store. Each binding
// has its VPI full name, its width and a typed reference to the model's storage
// (a bit, a four-state value, a real, an element of an array member); accessor
// functions remain available for storage of other shapes. The bridge copies
// values model -> store after the model has evaluated, and store -> model before
// it evaluates: top-level inputs every time, any other signal when a client
// wrote, forced or released it. Forced values are put back into the model after
// every evaluation so that they hold there until released.
//
// Each binding finds its store entry once and keeps a compact copy of the value
// it last stored there: a model value that equals that copy is not stored again,
// so a settle iteration costs one comparison per binding over contiguous memory.
// Arrays that report their writes (a core::ChangeLog) cost less: while nothing
// else touched their entries, only the elements written since the last copy are
// compared. Values the bridge puts into their elements (deposits, forces,
// releases) are noted in those logs as well, so that the model's own watches
// of its arrays (core::ArrayWatch) see every change by the log.
//
// The event loop's copies (sync_watched_to_vpi) store only what value-change
// callbacks watch: every other entry is left behind the model and brought up to
// date from it when a handle or a name reaches it (the bridge is the context's
// VpiValueContext::EntrySource). Their values are still compared with what the
// model held at the last copy, to count changes, unless the model is at rest:
// then they cost nothing at all.

#include <cstdint>
#include <functional>
#include <string>
#include <concepts>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvel/core/change_log.hpp"
#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

class SignalBridge final : public VpiValueContext::EntrySource {
public:
    // How a binding reaches the model's storage.
    enum class Access : std::uint8_t {
        Bit,           // core::Logic4, four-state (packed as below)
        BitElement,    // core::Logic4 element of an array, written two-state
        Real,          // double, as its IEEE 754 bit pattern
        Word,          // std::uint32_t
        Functions,     // getter and setter functions
        Value,         // core::Value4
        ValueElement,  // core::Value4 element of an array
    };
    // Element `row` (and `column` of a two-dimensional array) of the array at
    // `array`. Element addresses are kept only while the array's first element
    // (of the row) stays where it was, so an array whose storage moves stays bound.
    using ElementAt = void* (*)(void* array, std::size_t row, std::size_t column);

    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

    // Where a binding's value lives in the model.
    struct Storage {
        Access access = Access::Functions;
        void* object = nullptr;
        ElementAt element_at = nullptr;
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        // Index of the accessor functions (Access::Functions).
        std::uint32_t functions = 0;
        // The element group of an array element (kNoGroup for other storage).
        std::uint32_t group = kNoGroup;
        // The change log of an element's array, which notes every value the
        // bridge puts into element `row` (null when the array keeps none).
        core::ChangeLog* log = nullptr;
        void* address() const { return element_at ? element_at(object, row, column) : object; }
        void note_write() const {
            if (log) log->note(row);
        }
    };

    // A value of up to 64 bits. Width 1 packs aval in bit 0 and bval in bit 32
    // (model encoding: X = bit 32 alone, Z = bits 0 and 32); other widths hold the
    // two-state value in the low bits; real signals the IEEE 754 pattern (width 64).
    struct SignalBinding {
        std::string vpi_name;
        std::uint32_t width = 0;
        bool is_input = false;
        Storage storage;
        const SignalBridge* bridge = nullptr;

        std::uint64_t getter() const;
        void setter(std::uint64_t value) const;
    };

    struct WideSignalBinding {
        std::string vpi_name;
        std::uint32_t width = 0;
        bool is_input = false;
        Storage storage;
        const SignalBridge* bridge = nullptr;

        const core::Value4& wide_getter() const;
        void wide_setter(const core::Value4& value) const;
    };

    SignalBridge() = default;
    // The context this bridge synchronised with must still be alive: entries the
    // bridge keeps behind the model are handed back to it as they are.
    ~SignalBridge();
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;

    // ---- typed bindings (what generated models register) --------------------------

    // A one-bit signal, four-state.
    void bind(const std::string& name, core::Logic4& bit, bool is_input);
    // A real signal (width 64).
    void bind(const std::string& name, double& real, bool is_input);
    // A signal of any other width.
    void bind(const std::string& name, core::Value4& value, std::uint32_t width, bool is_input);
    // Element [row] or [row][column] of an array member: one-bit elements read as
    // their two-state value and take 1 for any nonzero value; wider ones are
    // four-state values of `width` bits.
    // An array with a change log has every value the bridge puts into an
    // element noted there, like the model's own writes (of a two-dimensional
    // one, as a write of the row); a one-dimensional one is also read through
    // its log.
    template <class Array>
    void bind_element(const std::string& name, Array& array, std::uint32_t row, std::uint32_t width, bool is_input) {
        using Element = std::remove_cvref_t<decltype(array[std::size_t{row}])>;
        Storage storage{access_of<Element>(), &array, &element_of<Array>, row, 0, 0};
        storage.log = log_of(array);
        add_element(name, storage, width, is_input, false, storage.log);
    }
    template <class Array>
    void bind_element(const std::string& name, Array& array, std::uint32_t row, std::uint32_t column,
                      std::uint32_t width, bool is_input) {
        using Element = std::remove_cvref_t<decltype(array[std::size_t{row}][std::size_t{column}])>;
        Storage storage{access_of<Element>(), &array, &element_of2<Array>, row, column, 0};
        storage.log = log_of(array);
        add_element(name, storage, width, is_input, true, nullptr);
    }

    // ---- bindings through accessors -------------------------------------------------

    void register_signal(const std::string& name, std::uint32_t width, std::function<std::uint64_t()> getter,
                         std::function<void(std::uint64_t)> setter, bool is_input);
    void register_signal(const std::string& name, std::uint32_t width, std::uint32_t* storage, bool is_input);
    void register_wide_signal(const std::string& name, std::uint32_t width,
                              std::function<const core::Value4&()> getter,
                              std::function<void(const core::Value4&)> setter, bool is_input);

    using StoreEntry = VpiValueContext::StoreEntry;

    const std::vector<SignalBinding>& bindings() const { return bindings_; }
    const std::vector<WideSignalBinding>& wide_bindings() const { return wide_bindings_; }

    // Store -> model: input bindings, and every binding whose value a client
    // wrote, forced or released since the last call.
    void sync_vpi_to_module(VpiValueContext& ctx);
    // Model -> store for bindings that are not inputs (entries left behind are
    // stored again); forced bindings instead get their forced value put back
    // into the model.
    void sync_module_to_vpi(VpiValueContext& ctx);
    // As sync_module_to_vpi, inputs included.
    void initial_sync_module_to_vpi(VpiValueContext& ctx);
    // Model -> store as the event loop runs it: only bindings an active
    // value-change callback watches (and those sharing an entry) are stored;
    // the other entries are brought up to date when they are reached. Returns
    // the number of those others whose model value changed since the last copy,
    // not counted (and not looked at) when `at_rest`: the model will not react
    // to them. The first count after copies at rest may include changes made
    // during them (one settle iteration more at most). Store -> model passes
    // keep entries that start being watched up to date before the model
    // evaluates.
    int sync_watched_to_vpi(VpiValueContext& ctx, bool at_rest) {
        // A model at rest with nothing watched and no entry changed from
        // outside: only the entries left behind fall further behind.
        if (at_rest && complete_ && sorted_ && eager_narrow_.empty() && eager_wide_.empty() && linked_ctx_ == &ctx &&
            linked_generation_ == ctx.store_generation() && narrow_links_.size() == bindings_.size() &&
            wide_links_.size() == wide_bindings_.size() && !ctx.has_pending_writes() && !ctx.has_forced() &&
            seen_outside_writes_ == ctx.outside_writes()) {
            ++epoch;
            unstored_changes_ = 0;
            return 0;
        }
        return sync_watched(ctx, at_rest);
    }
    // Brings an entry this bridge left behind up to date from the model.
    void refresh(StoreEntry& entry) override;

private:
    template <class Element>
    static constexpr Access access_of() {
        static_assert(std::is_same_v<Element, core::Logic4> || std::is_same_v<Element, core::Value4>,
                      "array elements are bits or four-state values");
        return std::is_same_v<Element, core::Logic4> ? Access::BitElement : Access::ValueElement;
    }
    template <class Array>
    static core::ChangeLog* log_of(Array& array) {
        if constexpr (requires { { array.log_of_direct_writes() } -> std::same_as<core::ChangeLog&>; })
            return &array.log_of_direct_writes();
        else
            return nullptr;
    }
    // An array class over its element vector is reached through the vector, so
    // that finding an address is not taken for a write.
    template <class Array>
    static void* element_of(void* array, std::size_t row, std::size_t) {
        Array& a = *static_cast<Array*>(array);
        if constexpr (requires { a.data_[row]; }) {
            if (row < a.data_.size()) return &a.data_[row];
        }
        return &a[row];
    }
    template <class Array>
    static void* element_of2(void* array, std::size_t row, std::size_t column) {
        return &(*static_cast<Array*>(array))[row][column];
    }
    void add_element(const std::string& name, Storage storage, std::uint32_t width, bool is_input, bool two_dimensional,
                     const core::ChangeLog* log);
    void add_narrow(const std::string& name, std::uint32_t width, Storage storage, bool is_input);
    void add_wide(const std::string& name, std::uint32_t width, Storage storage, bool is_input);

    // Per binding: its store entry and what the bridge last stored there.
    // The fields an unchanged value is checked with come first.
    struct Link {
        // The value's address (of an element: valid while its group's epoch is
        // `epoch`).
        void* address = nullptr;
        std::uint64_t epoch = 0;
        // The model value last stored (narrow bindings; wide ones keep theirs in
        // wide_copies_ from `offset` on, `words` aval then `words` bval words).
        std::uint64_t value = 0;
        std::uint32_t offset = 0;
        std::uint32_t words = 0;
        std::uint32_t group = kNoGroup;
        // Copied from the binding, so that an unchanged value is found without it.
        Access access = Access::Functions;
        bool input = false;
        // The stored copy is valid (the entry's version is still `version`).
        bool copied = false;
        // Another binding bears the same name (and stores into the same entry).
        bool shared = false;
        enum class State : std::uint8_t { Unknown, Unreachable, Found };
        State state = State::Unknown;
        StoreEntry* entry = nullptr;
        std::uint64_t version = 0;
    };

    // The elements of one array (of one row of a two-dimensional array): their
    // addresses stay valid while the first element's address is unchanged.
    struct Group {
        void* array = nullptr;
        ElementAt element_at = nullptr;
        std::uint32_t row = 0;
        void* first = nullptr;
        std::uint64_t epoch = 1;
        // The array's report of its writes (null when it makes none).
        const core::ChangeLog* log = nullptr;
    };
    // A group whose array reports its writes, with its wide bindings by element.
    struct LoggedGroup {
        std::uint32_t group = kNoGroup;
        // Wide binding index by row (kNoBinding where none).
        std::vector<std::size_t> members;
        // The log's count when the bridge last looked at every written element.
        std::uint64_t seen = 0;
        // Every member's check holds on its own (or its name is unreachable), so
        // that members the log does not name need no look.
        bool clean = false;
        // This copy looks only at the members the log names.
        bool by_log = false;
    };
    static constexpr std::size_t kNoBinding = ~std::size_t{0};
    void link_logged_groups();
    // Model -> store of the members of `logged` written since the last copy.
    void copy_logged(VpiValueContext& ctx, LoggedGroup& logged);
    // After a copy that looked at every member: whether each holds on its own.
    void settle_logged(LoggedGroup& logged);
    bool member_clean(std::size_t index) const {
        return wide_checks_[index].at != nullptr || wide_links_[index].state == Link::State::Unreachable;
    }
    // Notes the groups whose storage moved since the last call; true when one did.
    bool refresh_groups();
    // The model address of a typed binding's value.
    void* model_address(const Storage& storage, Link& link) {
        if (storage.group == kNoGroup) return storage.object;
        const Group& group = groups_[storage.group];
        if (link.epoch != group.epoch) {
            link.address = storage.address();
            link.epoch = group.epoch;
        }
        return link.address;
    }

    void copy_to_store(VpiValueContext& ctx, bool include_inputs);
    // sync_watched_to_vpi past its quick case.
    int sync_watched(VpiValueContext& ctx, bool at_rest);
    // Sorts the bindings into those copied by sync_watched_to_vpi (watched,
    // sharing an entry or not linked yet) and those whose entries it leaves
    // behind; entries becoming watched are brought up to date first.
    void sort_by_watch(VpiValueContext& ctx);
    // The set of watched values may have changed since sort_by_watch.
    bool watch_changed(const VpiValueContext& ctx) const;
    // Sorts one binding's link into `eager` or tags its entry as left behind.
    void sort_link(Link& link, std::size_t index, const std::vector<const std::string*>& watched,
                   std::vector<std::size_t>& eager);
    // The entry of binding `index` (narrow i, wide ~i) is no longer left behind:
    // brought up to date, and stored by the next copy when the model differs.
    void store_again(Link& link, std::size_t index);
    // Every entry left behind is stored again (copies of every binding).
    void unsort();
    void push_narrow(const SignalBinding& binding, const SignalValue& entry) const;
    void push_wide(const WideSignalBinding& binding, const SignalValue& entry) const;
    // Index of the bindings by name: narrow ones as i, wide ones as ~i.
    void index_bindings();
    // Forgets the links when the context or its store changed.
    void check_links(const VpiValueContext& ctx) {
        if (linked_ctx_ != &ctx || linked_generation_ != ctx.store_generation() ||
            narrow_links_.size() != bindings_.size() || wide_links_.size() != wide_bindings_.size())
            reset_links(ctx);
    }
    void reset_links(const VpiValueContext& ctx);
    static void describe(Link& link, const Storage& storage, std::uint32_t words, std::size_t offset);
    // The store entry of binding `index` (narrow i, wide ~i), looked up once; null
    // while no handle reaches the name. `width` is the width of a created entry, 0
    // for the handle's width.
    StoreEntry* entry_of(VpiValueContext& ctx, Link& link, std::size_t index, const std::string& name,
                         std::uint32_t width) {
        return link.state == Link::State::Unknown ? find_entry(ctx, link, index, name, width) : link.entry;
    }
    StoreEntry* find_entry(VpiValueContext& ctx, Link& link, std::size_t index, const std::string& name,
                           std::uint32_t width);
    // Store -> model of a client's write for binding `index` (narrow i, wide ~i)
    // unless it is an input.
    void push_pending(std::size_t index, const SignalValue& entry);
    // The model address of a typed binding's value while it is known without the
    // binding; null otherwise.
    const void* known_address(const Link& link) const {
        if (link.group == kNoGroup) return link.address;
        return link.epoch == groups_[link.group].epoch ? link.address : nullptr;
    }
    // The entry holds what this binding stored from the same value: `unchanged`
    // when nothing but this bridge wrote entries since.
    static bool still_stored(const Link& link, bool unchanged) {
        return link.copied && ((unchanged && !link.shared) || link.version == link.entry->version);
    }
    void store_narrow(VpiValueContext& ctx, std::size_t index, Link& link, bool unchanged);
    void store_wide(VpiValueContext& ctx, std::size_t index, Link& link, bool unchanged);
    // Model -> store of one binding that the quick check did not pass.
    void copy_narrow(VpiValueContext& ctx, std::size_t index, bool unchanged, bool any_pending, bool any_forced);
    void copy_wide(VpiValueContext& ctx, std::size_t index, bool unchanged, bool any_pending, bool any_forced);

    // The quick check of a binding in a model -> store copy: the model value at
    // `at` equal to what the binding stored means there is nothing to do. `at` is
    // set only while that holds on its own (the link's copy is valid, not shared,
    // its address known), so that an unchanged binding costs one read of these
    // contiguous records and of the model. Narrow bindings compare with `value`,
    // wide ones with their words in wide_copies_.
    struct NarrowCheck {
        const void* at = nullptr;
        std::uint64_t value = 0;
        Access access = Access::Functions;
        bool input = false;
    };
    struct WideCheck {
        const core::Value4* at = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t words = 0;
        bool input = false;
        // Index of its logged group (kNoGroup when its array reports nothing).
        std::uint32_t logged = kNoGroup;
    };
    // Brings the check of binding `index` up to date with its link.
    void update_check(std::size_t index, const Link& link) {
        NarrowCheck& check = narrow_checks_[index];
        check.at = link.copied && !link.shared && link.access != Access::Functions ? known_address(link) : nullptr;
        check.value = link.value;
    }
    void update_wide_check(std::size_t index, const Link& link) {
        wide_checks_[index].at = link.copied && !link.shared && link.access != Access::Functions
                                     ? static_cast<const core::Value4*>(known_address(link))
                                     : nullptr;
    }
    // The binding (narrow i, wide ~i) must be looked at in full by the next copy.
    void drop_check(std::size_t index) {
        if (index < narrow_checks_.size())
            narrow_checks_[index].at = nullptr;
        else if (~index < wide_checks_.size())
            drop_wide_check(~index);
    }
    void drop_wide_check(std::size_t index) {
        WideCheck& check = wide_checks_[index];
        check.at = nullptr;
        if (check.logged != kNoGroup) logged_[check.logged].clean = false;
    }

    std::vector<SignalBinding> bindings_;
    std::vector<WideSignalBinding> wide_bindings_;
    std::vector<std::function<std::uint64_t()>> narrow_getters_;
    std::vector<std::function<void(std::uint64_t)>> narrow_setters_;
    std::vector<std::function<const core::Value4&()>> wide_getters_;
    std::vector<std::function<void(const core::Value4&)>> wide_setters_;
    std::unordered_multimap<std::string, std::size_t> by_name_;
    std::size_t indexed_count_ = 0;
    std::vector<Link> narrow_links_;
    std::vector<Link> wide_links_;
    std::vector<NarrowCheck> narrow_checks_;
    std::vector<WideCheck> wide_checks_;
    // Indices of the input bindings.
    std::vector<std::size_t> narrow_inputs_;
    std::vector<std::size_t> wide_inputs_;
    // The narrow inputs when every reachable one is a top-level bit (clocks,
    // resets): each with its entry, found once the links are made, so that a
    // store -> model pass compares the bit with its entry and nothing more.
    struct BitFeed {
        core::Logic4* bit = nullptr;
        const StoreEntry* entry = nullptr;
    };
    std::vector<BitFeed> bit_feeds_;
    bool feeds_made_ = false;
    bool all_bit_inputs_ = false;
    // Looks up the entries of the narrow inputs and makes bit_feeds_.
    void make_feeds(VpiValueContext& ctx);
    // aval and bval words of the values last stored by wide bindings, from
    // wide_offsets_[i] on for binding i.
    std::vector<std::uint32_t> wide_copies_;
    std::vector<std::size_t> wide_offsets_;
    std::vector<Group> groups_;
    std::vector<LoggedGroup> logged_;
    // The wide bindings outside logged groups, in registration order.
    std::vector<std::size_t> unlogged_wide_;
    // The context's outside-write count when the last model -> store copy ended:
    // while it is unchanged only this bridge changed the entries.
    std::uint64_t seen_outside_writes_ = ~std::uint64_t{0};
    const VpiValueContext* linked_ctx_ = nullptr;
    std::uint64_t linked_generation_ = 0;
    // A full copy has looked up every binding's entry since the links were made.
    bool complete_ = false;
    // sort_by_watch ran since then: entries of unwatched bindings may be behind.
    bool sorted_ = false;
    // What sort_by_watch saw: value-change registrations and active callbacks.
    std::uint64_t sorted_registrations_ = 0;
    std::size_t sorted_watchers_ = 0;
    // The bindings sync_watched_to_vpi copies, in registration order; whether
    // any is an array element.
    std::vector<std::size_t> eager_narrow_;
    std::vector<std::size_t> eager_wide_;
    bool eager_elements_ = false;
    std::vector<const std::string*> watched_;
    // Bindings left behind whose model value changed, in the current copy.
    int unstored_changes_ = 0;
};

}  // namespace korvel::vpi

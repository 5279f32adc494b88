#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kw {

using ListenerId = uint32_t;

/// A list of listeners that an interface element raises (a click, a new value). Listeners may add or
/// remove listeners, themselves included, while the event runs: a listener added during a run first
/// hears the next one, a removed one is not called again.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for `removeListener`; never 0.
    ListenerId addListener(Listener listener) {
        const ListenerId id = ++lastId_;
        entries_.push_back({id, std::move(listener)});
        return id;
    }
    void removeListener(ListenerId id) {
        for (auto& e : entries_)
            if (e.id == id) e.id = 0;
        compact();
    }
    void removeAllListeners() {
        for (auto& e : entries_) e.id = 0;
        compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& e : entries_) n += e.id != 0;
        return n;
    }

    void invoke(Args... args) {
        ++depth_;
        struct Leave {
            UiEvent* self;
            ~Leave() {
                --self->depth_;
                self->compact();
            }
        } leave{this};
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].id == 0) continue;
            // Copy: the listener may add listeners, which can move the list.
            Listener fn = entries_[i].fn;
            fn(args...);
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    void compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<Entry> entries_;
    ListenerId lastId_ = 0;
    int depth_ = 0;
};

}  // namespace kw

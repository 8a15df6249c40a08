#pragma once
// A list of listeners, the way scene wiring binds buttons and value changes. Listeners are plain
// std::function values, so an instantiated copy of a widget calls the same functions as its template.
#include <functional>
#include <utility>
#include <vector>

namespace tu {

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) mListeners.push_back(std::move(listener));
    }
    void RemoveAllListeners() { mListeners.clear(); }
    size_t listenerCount() const { return mListeners.size(); }

    // A listener may add or clear listeners while it runs; this call still runs the ones it started with.
    void Invoke(Args... args) const {
        std::vector<Listener> snapshot = mListeners;
        for (auto& l : snapshot) l(args...);
    }

private:
    std::vector<Listener> mListeners;
};

}  // namespace tu

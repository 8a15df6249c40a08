#pragma once
// A list of listeners the network notifies. Subscribing gives a token; a listener that goes away
// (a scene being replaced) removes itself with it, so no call ever reaches a destroyed object.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tu::mediation {

template <typename... Args>
class Signal {
public:
    using Token = uint64_t;

    Token Add(std::function<void(Args...)> f) {
        mListeners.push_back({++mNext, std::move(f)});
        return mNext;
    }
    void Remove(Token token) {
        for (auto& l : mListeners)
            if (l.token == token) l.fn = nullptr;
    }
    // Listeners added during a call are not called this time; removed ones are skipped at once.
    void operator()(Args... args) {
        const size_t n = mListeners.size();
        for (size_t i = 0; i < n; ++i) {
            auto fn = mListeners[i].fn;
            if (fn) fn(args...);
        }
        std::erase_if(mListeners, [](const Listener& l) { return !l.fn; });
    }
    size_t size() const { return mListeners.size(); }

private:
    struct Listener {
        Token token;
        std::function<void(Args...)> fn;
    };
    std::vector<Listener> mListeners;
    Token mNext = 0;
};

}  // namespace tu::mediation

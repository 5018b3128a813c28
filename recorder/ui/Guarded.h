#pragma once

// Qt cannot carry an exception through its event loop: one that leaves a handler ends the
// program (or leaves Qt half-way through its own work). Every handler of ours that Qt calls
// runs through these, which stop an exception there and name it on the terminal.

#include <QtGlobal>

#include <concepts>
#include <exception>
#include <utility>

namespace sonvale {

// Runs the action; true when it completed, false when it threw (the error is logged).
template <typename Action> bool runGuarded(const char* handler, Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception& error) {
        qCritical("%s stopped by an error: %s", handler, error.what());
    } catch (...) {
        qCritical("%s stopped by an unknown error", handler);
    }
    return false;
}

// The handler as a slot that never lets an exception out, for connect(). It takes what the
// handler takes, so a signal's extra arguments are left off as with the handler itself.
template <typename Handler> auto guarded(const char* name, Handler handler) {
    return [ name, handler = std::move(handler) ]<typename... Arguments>(
        Arguments && ... arguments) requires std::invocable<const Handler&, Arguments...> {
        runGuarded(name, [&] { handler(std::forward<Arguments>(arguments)...); });
    };
}

} // namespace sonvale

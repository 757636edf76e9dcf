#pragma once
// The application context every handler of the desktop program receives:
// the application-wide globals (one value per type, owned by the UI thread),
// the background executor and the asset source. It holds no Qt type in its
// interface, so that the logic above it builds and is tested without the
// widget headers.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "ui/kit/toolkit/assets.h"

namespace vantorel::kit {

class Executor;

// Ends the process with "{message}" on standard error. For faults that only a
// broken build can reach (a bundled file that does not load, a global that
// start-up never installed).
[[noreturn]] void fatal(std::string_view message);

// The readable name of a type, for messages.
std::string type_name(const std::type_info& type);

class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    template <typename T>
    bool has_global() const {
        return globals_.contains(std::type_index(typeid(T)));
    }

    // The global of that type; its absence is fatal ("no state of type {} exists").
    template <typename T>
    T& global() {
        if (T* found = try_global<T>()) return *found;
        fatal("no state of type " + type_name(typeid(T)) + " exists");
    }

    template <typename T>
    T* try_global() {
        const auto found = globals_.find(std::type_index(typeid(T)));
        return found == globals_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    // Installs the global, replacing an earlier one of the same type.
    template <typename T>
    T& set_global(T value) {
        auto owned = std::shared_ptr<void>(new T(std::move(value)), [](void* p) { delete static_cast<T*>(p); });
        T* raw = static_cast<T*>(owned.get());
        globals_[std::type_index(typeid(T))] = std::move(owned);
        return *raw;
    }

    // Changes the global in one go on the UI thread.
    template <typename T>
    void update_global(const std::function<void(T&)>& change) {
        change(global<T>());
    }

    // Asks every open window to redraw.
    void refresh_windows();

    // The background executor; created on first use.
    Executor& executor();

    // The asset source installed before the application runs (the icons).
    void set_assets(std::shared_ptr<const AssetSource> assets) { assets_ = std::move(assets); }
    const AssetSource& assets() const { return *assets_; }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> globals_;
    std::unique_ptr<Executor> executor_;
    std::shared_ptr<const AssetSource> assets_;
};

}  // namespace vantorel::kit

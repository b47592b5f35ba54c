#include "shared_signin/vault.hpp"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/text.hpp"
#include "framework/glib_handles.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// A keyring call can block without end (an unlock prompt, a frozen daemon); each vault
// operation is cut off after this long, well below the device lock's stale age.
constexpr auto kKeyringBound = 15s;

constexpr const char* kClientName = "korvi-shared-signin";
constexpr const char* kClientVersion = "0.1.0";
constexpr const char* kTarget = "default";

// The attribute names only; DONT_MATCH_NAME lets items of other clients match too.
const SecretSchema kSchema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

// A GCancellable that a timer thread cancels when the bound runs out. GLib timeout sources
// do not fire inside the `_sync` calls, hence the thread.
class BoundedCall {
  public:
    BoundedCall() : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
        timer_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!finished_.wait_for(lock, kKeyringBound, [this] { return done_; }))
                g_cancellable_cancel(cancellable_.get());
        });
    }
    ~BoundedCall() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        timer_.join();
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    GCancellable* cancellable() const { return cancellable_.get(); }

    // The failure text of a call that reported `error` (or failed without saying why).
    std::string failure(const GError* error) const {
        if (g_cancellable_is_cancelled(cancellable_.get())) return "keyring call timed out";
        if (error != nullptr && error->message != nullptr) return error->message;
        return "keyring unreachable";
    }

  private:
    GObjectPtr<GCancellable> cancellable_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread timer_;
};

GHashTablePtr lookup_attributes(const VaultIdentity& identity) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(identity.service.c_str()));
    g_hash_table_insert(table, g_strdup("username"), g_strdup(identity.account.c_str()));
    g_hash_table_insert(table, g_strdup("target"), g_strdup(kTarget));
    return GHashTablePtr(table);
}

// The session bus connection's handshake does not heed a cancellable: a bus that accepts
// the connection and never answers would hold a `_sync` call for D-Bus's own 25 s. So the
// bus is got asynchronously first, on a private main context, and the wait for it ends
// with the bound; the keyring client then finds that bus ready. The caller holds the
// answer while it works: the bus is a shared singleton that lives while it is held.
std::expected<GObjectPtr<GDBusConnection>, std::string> wait_for_session_bus(
    const BoundedCall& call) {
    struct Pending {
        bool done = false;
        GDBusConnection* bus = nullptr;
        GError* error = nullptr;
    };
    // Left behind on purpose when the wait is cut off: the answer may still come later.
    auto* pending = new Pending;
    GMainContextPtr owned_context(g_main_context_new());
    GMainContext* context = owned_context.get();
    g_main_context_push_thread_default(context);
    g_bus_get(
        G_BUS_TYPE_SESSION, call.cancellable(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* answer = static_cast<Pending*>(data);
            answer->bus = g_bus_get_finish(result, &answer->error);
            answer->done = true;
        },
        pending);
    gulong woken =
        g_cancellable_connect(call.cancellable(), G_CALLBACK(+[](GCancellable*, gpointer waiting) {
                                  g_main_context_wakeup(static_cast<GMainContext*>(waiting));
                              }),
                              context, nullptr);
    while (!pending->done && !g_cancellable_is_cancelled(call.cancellable()))
        g_main_context_iteration(context, TRUE);
    g_cancellable_disconnect(call.cancellable(), woken);
    g_main_context_pop_thread_default(context);
    owned_context.reset();
    if (!pending->done) return std::unexpected(call.failure(nullptr));

    auto error = GErrorPtr::adopt(pending->error);
    auto bus = GObjectPtr<GDBusConnection>::adopt(pending->bus);
    delete pending;
    if (!bus) return std::unexpected(call.failure(error.get()));
    return bus;
}

std::expected<GObjectPtr<SecretService>, std::string> connect(const BoundedCall& call) {
    auto bus = wait_for_session_bus(call);
    if (!bus) return std::unexpected(bus.error());
    GErrorPtr error;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_NONE, call.cancellable(), error.out());
    if (service == nullptr) return std::unexpected(call.failure(error.get()));
    return GObjectPtr<SecretService>::adopt(service);
}

struct Matches {
    GObjectPtr<SecretService> service;
    GObjectListPtr items;
    std::size_t count = 0;
};

// Every item of the entry, unlocked where the keyring can unlock it.
std::expected<Matches, std::string> search(const VaultIdentity& identity, const BoundedCall& call,
                                           bool load_secrets) {
    auto service = connect(call);
    if (!service) return std::unexpected(service.error());
    auto attributes = lookup_attributes(identity);
    int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK;
    if (load_secrets) flags |= SECRET_SEARCH_LOAD_SECRETS;
    GErrorPtr error;
    GList* found = secret_service_search_sync(service->get(), &kSchema, attributes.get(),
                                              static_cast<SecretSearchFlags>(flags),
                                              call.cancellable(), error.out());
    GObjectListPtr items(found);
    if (error || g_cancellable_is_cancelled(call.cancellable())) {
        return std::unexpected(call.failure(error.get()));
    }
    Matches matches{std::move(*service), std::move(items), g_list_length(found)};
    return matches;
}

// The one matching item, or why there is none to work on.
std::expected<SecretItem*, std::variant<VaultEntry::NoEntry, std::string>> single_item(
    const Matches& matches) {
    if (matches.count == 0) return std::unexpected(VaultEntry::NoEntry{});
    if (matches.count > 1) return std::unexpected("several keyring items match the entry");
    auto* item = static_cast<SecretItem*>(matches.items.get()->data);
    if (secret_item_get_locked(item)) return std::unexpected("the keyring item is locked");
    return item;
}

std::string item_label(const VaultIdentity& identity) {
    return identity.account + "@" + identity.service + ":" + kTarget + " (" + kClientName + " v" +
           kClientVersion + ")";
}

}  // namespace

VaultIdentity vault_identity() {
    return {"ir.korvi.desktop.signin", "shared"};
}

std::expected<std::string, std::variant<VaultEntry::NoEntry, std::string>> VaultEntry::read_secret()
    const {
    BoundedCall call;
    auto matches = search(identity_, call, /*load_secrets=*/true);
    if (!matches) return std::unexpected(matches.error());
    auto item = single_item(*matches);
    if (!item) return std::unexpected(item.error());
    SecretValuePtr value(secret_item_get_secret(*item));
    if (!value) return std::unexpected("the keyring item's secret could not be read");
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    std::string text(bytes, length);
    if (!core::is_valid_utf8(text))
        return std::unexpected("the keyring item's secret is not UTF-8");
    return text;
}

std::expected<void, std::string> VaultEntry::set_secret(std::string_view text) const {
    BoundedCall call;
    auto matches = search(identity_, call, /*load_secrets=*/false);
    if (!matches) return std::unexpected(matches.error());
    SecretValuePtr value(
        secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
    GErrorPtr error;

    if (matches->count == 0) {
        auto attributes = lookup_attributes(identity_);
        g_hash_table_insert(attributes.get(), g_strdup("application"), g_strdup(kClientName));
        std::string label = item_label(identity_);
        bool stored = secret_service_store_sync(matches->service.get(), &kSchema, attributes.get(),
                                                SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                value.get(), call.cancellable(), error.out());
        if (!stored) return std::unexpected(call.failure(error.get()));
        return {};
    }
    auto item = single_item(*matches);
    if (!item) {
        return std::unexpected(std::get<std::string>(item.error()));
    }
    if (!secret_item_set_secret_sync(*item, value.get(), call.cancellable(), error.out()))
        return std::unexpected(call.failure(error.get()));
    return {};
}

std::expected<void, std::variant<VaultEntry::NoEntry, std::string>> VaultEntry::remove() const {
    BoundedCall call;
    auto matches = search(identity_, call, /*load_secrets=*/false);
    if (!matches) return std::unexpected(matches.error());
    auto item = single_item(*matches);
    if (!item) return std::unexpected(item.error());
    GErrorPtr error;
    if (!secret_item_delete_sync(*item, call.cancellable(), error.out()))
        return std::unexpected(call.failure(error.get()));
    return {};
}

std::expected<std::optional<SharedRecord>, std::string> load_shared_record(
    const VaultIdentity& identity) {
    auto secret = VaultEntry(identity).read_secret();
    if (!secret) {
        if (std::holds_alternative<VaultEntry::NoEntry>(secret.error())) return std::nullopt;
        return std::unexpected(std::get<std::string>(secret.error()));
    }
    // A damaged, foreign or outdated secret reads as no record.
    auto record = read_shared_record_json(*secret);
    if (!record || !is_valid_record(*record)) return std::nullopt;
    return record;
}

std::expected<void, std::string> vault_store(const VaultIdentity& identity, std::string_view text) {
    return VaultEntry(identity).set_secret(text);
}

std::expected<void, std::string> vault_delete(const VaultIdentity& identity) {
    auto removed = VaultEntry(identity).remove();
    if (!removed && std::holds_alternative<std::string>(removed.error()))
        return std::unexpected(std::get<std::string>(removed.error()));
    return {};
}

}  // namespace korvi::shared_signin

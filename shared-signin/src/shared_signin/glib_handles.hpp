#pragma once
// Owning handles for the GLib and libsecret objects the keyring code uses.
#include <glib-object.h>
#include <libsecret/secret.h>

#include <memory>
#include <utility>

namespace korvi::shared_signin::glib {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTable = std::unique_ptr<GHashTable, HashTableUnref>;

struct ObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ObjectList = std::unique_ptr<GList, ObjectListFree>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, SecretValueUnref>;

// Collects a GError reported through an out parameter.
class ErrorSlot {
  public:
    GError** out() { return &raw_; }
    Error take() { return Error(std::exchange(raw_, nullptr)); }
    ~ErrorSlot() {
        if (raw_) g_error_free(raw_);
    }

  private:
    GError* raw_ = nullptr;
};

}  // namespace korvi::shared_signin::glib

/*
 * Binds each primitive to the os_system function that carries it out, so that callers reach the
 * system through one constant table; both systems share the entries, and only the
 * close_before_publish value is chosen by the preprocessor.
 */
#include "primitives.h"
#include "system_calls.h"

namespace {

// The entries must stand in the order in which os_primitives declares its fields, as C++ requires
// of designated initializers. A function whose signature doesn't fit its field stops the build,
// but a field left out may compile and take its default.
constexpr os_primitives kSystem = {
    .open_input = os_system::open_input,
    .read = os_system::read_input,
    .write_message = os_system::write_message,
    .is_character_device = os_system::is_character_device,
    .write_device = os_system::write_device,
    .exists = os_system::exists,
    .resolve = os_system::resolve,
    .create_exclusive = os_system::create_exclusive,
    .write = os_system::write_at,
    .clone = os_system::clone,
    .write_behind = os_system::write_behind,
    .copy_attributes = os_system::copy_attributes,
    .flush = os_system::flush,
    .close = os_system::close_file,
#if defined(_WIN32)
    .close_before_publish = true,  // Windows renames only closed files
#else
    .close_before_publish = false,  // the new file's lock held until it stands
#endif
    .open_directory = os_system::open_directory,
    .lock_directory = os_system::lock_directory,
    .lock_held_by_another_user = os_system::lock_held_by_another_user,
    .flush_directory = os_system::flush_directory,
    .close_directory = os_system::close_directory,
    .replace = os_system::replace,
    .replace_keeping_old = os_system::replace_keeping_old,
    .publish_new = os_system::publish_new,
    .hold_kept = os_system::hold_kept,
    .take_kept = os_system::take_kept,
    .same_entry = os_system::same_entry,
    .move_back = os_system::move_back,
    .remove = os_system::remove_file,
    .identity = os_system::identity,
    .random_bits = os_system::random_bits,
    .hold_interrupts = os_system::hold_interrupts,
    .release_interrupts = os_system::release_interrupts,
    .list_directory = os_system::list_directory,
    .remove_if_unused = os_system::remove_if_unused,
    .sleep_ms = os_system::sleep_ms,
};

}  // namespace

// The table is a compile-time constant, so the reference stays valid for the whole run and getting
// it allocates nothing: on_out_of_memory on Windows can still pass it to cleanup_run.
const os_primitives& os_system_primitives() { return kSystem; }

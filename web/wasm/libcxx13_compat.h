// Forced into every WebAssembly compile (-include): the two C++20 library pieces the show's
// sources use that emscripten 3.1.6's libc++ 13 lacks, std::bit_cast and std::atomic_ref,
// built on the compiler's own primitives. Newer libraries bring their own; then this is empty.
#pragma once
#include <atomic>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

template <class T>
class atomic_ref {
 public:
  explicit atomic_ref(T& object) noexcept : object_(&object) {}
  T load(memory_order order = memory_order_seq_cst) const noexcept {
    T value;
    __atomic_load(object_, &value, int(order));
    return value;
  }
  void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
    __atomic_store(object_, &value, int(order));
  }

 private:
  T* object_;
};

}  // namespace std
#endif

/*
 * Replaces the program's operator new and delete so that each request is compared with one
 * process-wide limit before it reaches malloc or posix_memalign. An AllocationCap sets that limit
 * when constructed and clears it when destroyed, so it applies to all threads for the object's
 * lifetime. The two noexcept helpers report failure as null, which the nothrow forms pass on and
 * the throwing forms turn into std::bad_alloc.
 */
#include "tests/fuzz/support/allocation_cap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kobu::fuzz {
namespace {

// 0: no cap. Loader threads allocate too, hence atomic.
std::atomic<std::size_t> largest{0};

void* allocate(std::size_t size) noexcept {
  const std::size_t cap = largest.load(std::memory_order_relaxed);
  // The limit is per request, not a running total: with a cap of 1000, a request for 1000 bytes
  // goes through and one for 1001 gives null.
  if (cap != 0 && size > cap) return nullptr;
  // malloc(0) may return null, which allocate_or_throw would take for a failure, so an empty
  // request asks for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
  const std::size_t cap = largest.load(std::memory_order_relaxed);
  if (cap != 0 && size > cap) return nullptr;
  void* p = nullptr;
  const auto a = static_cast<std::size_t>(alignment);
  // posix_memalign needs an alignment that is a multiple of the pointer size, so 4 becomes 8 on a
  // 64-bit system.
  return ::posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void* allocate_or_throw(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocate_aligned(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

AllocationCap::AllocationCap(std::size_t largest_bytes) { largest.store(largest_bytes); }
// Stores zero rather than an earlier limit, so when caps are nested, the end of the inner one
// lifts the outer one too.
AllocationCap::~AllocationCap() { largest.store(0); }

}  // namespace kobu::fuzz

using kobu::fuzz::allocate;
using kobu::fuzz::allocate_aligned;
using kobu::fuzz::allocate_aligned_or_throw;
using kobu::fuzz::allocate_or_throw;

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_aligned_or_throw(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_aligned_or_throw(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, a);
}
// Memory from posix_memalign is released by free just as malloc's is, so every delete form can
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// zel::sptr<T>: the engine's shared-ownership handle. T is the pointer type
// (sptr<Object2D*>, sptr<unsigned int*>). A handle is one pointer wide; all
// handles of one object share one heap Manager holding the reference count,
// the object pointer, an element count (0: one object from new, n > 0: an
// array of n from new[]), a flags byte and the destructor to run.
//
// Unlike a standard shared pointer:
//  - dereferencing an empty handle is the fatal error "Value was nullptr";
//  - array handles test their index against the element count;
//  - Delete destroys the object at once for every holder; the other handles
//    stay bound to the Manager and then compare equal to nullptr;
//  - SetManagementLevel switches to destructors that run in place and free
//    nothing (objects living in pool slots), unless the handle was locked.
//
// Known limits: the reference count is a plain integer, so all handles of one
// object are copied and released by one thread at a time. Handing the same
// raw pointer to two Managers destroys it twice; callers must not. For
// sptr<void*> the storage must come from new unsigned char[] (it is released
// as raw bytes). A handle converts to a handle of a base type (or back with
// Cast) sharing the Manager only where the object's address stays the same
// (the primary base); any other cast is a fatal error.
#pragma once

#include "Engine/core/Log.h"
#include "Engine/core/Messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace zel {

template <typename T>
class sptr;

namespace detail {
// One Manager layout for every sptr instance, so that handles of a class and
// of its primary base can share one. The object pointer is kept as the
// address of the object as created; every handle type reads it as its own.
class SptrManager {
public:
  static constexpr uint8_t levelMask = 3;
  static constexpr uint8_t runDestructorBit = 4;
  static constexpr uint8_t lockedBit = 8;

  int32_t referenceCount = 0;
  void* pointer = nullptr;
  unsigned long long elementCount = 0;
  uint8_t flags = 0;
  std::function<void()> destructor;

  SptrManager(const SptrManager&) = delete;
  SptrManager& operator=(const SptrManager&) = delete;

  void AddReference() { ++referenceCount; }

  void RemoveReference() {
    if (--referenceCount == 0) delete this;
  }

  // Runs the destructor at most once. It is moved out before it runs, so a
  // destructor that (through another handle) reaches this Manager again finds
  // nothing left to run.
  void DestroyObject() {
    if (pointer == nullptr || (flags & runDestructorBit) == 0 || !destructor) return;
    std::function<void()> run = std::move(destructor);
    destructor = nullptr;
    run();
    pointer = nullptr;
  }

private:
  template <typename>
  friend class zel::sptr;

  SptrManager(void* p, unsigned long long count) : pointer(p), elementCount(count), flags(6) { AddReference(); }
  ~SptrManager() { DestroyObject(); }
};
} // namespace detail

template <typename T>
class sptr {
  static_assert(std::is_pointer_v<T>, "sptr takes the pointer type: sptr<Object3D*>");

public:
  using element_type = std::remove_pointer_t<T>;
  using Manager = detail::SptrManager;

  sptr() = default;
  sptr(std::nullptr_t) {}
  explicit sptr(T pointer, unsigned long long count = 0) {
    if (pointer != nullptr) manager = Create(pointer, count);
  }
  sptr(const sptr& other) : manager(other.manager) {
    if (manager) manager->AddReference();
  }
  sptr(sptr&& other) noexcept : manager(std::exchange(other.manager, nullptr)) {}

  // A handle of a derived type shares its Manager with this base-type handle.
  template <typename U>
    requires(std::is_convertible_v<U, T> && !std::is_same_v<U, T>)
  sptr(const sptr<U>& other) : manager(other.manager) {
    CheckSameAddress<U>();
    if (manager) manager->AddReference();
  }

  ~sptr() {
    if (manager) manager->RemoveReference();
  }

  sptr& operator=(const sptr& other) {
    if (manager == other.manager) return *this;
    Release();
    manager = other.manager;
    if (manager) manager->AddReference();
    return *this;
  }
  sptr& operator=(sptr&& other) noexcept {
    if (this == &other) return *this;
    Release();
    manager = std::exchange(other.manager, nullptr);
    return *this;
  }
  sptr& operator=(std::nullptr_t) {
    Release();
    return *this;
  }
  // The pointer it already holds changes nothing; any other pointer, null
  // included, gets a new Manager (a null one behaves as null).
  sptr& operator=(T pointer) {
    if (manager && manager->pointer == ToVoid(pointer)) return *this;
    Release();
    manager = new Manager(ToVoid(pointer), 0);
    InstallOwningDestructorOn(manager, pointer, 0);
    return *this;
  }

  T operator->() const {
    if (manager == nullptr || manager->pointer == nullptr) Debug::Crash(messages::core::sptrArrowNull);
    return Get();
  }
  std::add_lvalue_reference_t<element_type> operator*() const
    requires(!std::is_void_v<element_type>)
  {
    if (manager == nullptr || manager->pointer == nullptr) Debug::Crash(messages::core::sptrDerefNull);
    return *Get();
  }
  std::add_lvalue_reference_t<element_type> operator[](unsigned long long index) const
    requires(!std::is_void_v<element_type>)
  {
    if (manager == nullptr || manager->pointer == nullptr || index >= manager->elementCount)
      Debug::Crash(messages::core::sptrIndexOutOfRange);
    return Get()[index];
  }

  T Get() const { return manager ? static_cast<T>(manager->pointer) : nullptr; }
  bool IsNull() const { return manager == nullptr || manager->pointer == nullptr; }

  bool operator==(std::nullptr_t) const { return IsNull(); }
  bool operator!=(std::nullptr_t) const { return !IsNull(); }
  bool operator==(T pointer) const { return manager ? manager->pointer == ToVoid(pointer) : pointer == nullptr; }
  // Two handles are equal when they share one Manager (two empty ones too).
  bool operator==(const sptr& other) const { return manager == other.manager; }

  // Destroys the object now for every holder and empties this handle.
  void Delete() {
    if (manager == nullptr) return;
    Manager* m = std::exchange(manager, nullptr);
    m->DestroyObject();
    m->RemoveReference();
  }

  // Forbids a later SetManagementLevel.
  void Lock() {
    if (manager) manager->flags |= Manager::lockedBit;
  }

  // Level 1: the storage belongs to someone else (a pool slot); the
  // destructors then run in place and nothing is freed.
  void SetManagementLevel()
    requires(!std::is_void_v<element_type>)
  {
    if (manager == nullptr) return;
    if (manager->flags & Manager::lockedBit) {
      Debug::LogError(messages::core::sptrLocked);
      return;
    }
    manager->flags = static_cast<uint8_t>((manager->flags & ~Manager::levelMask) | 1);
    Manager* m = manager;
    if (m->elementCount > 0) {
      m->destructor = [m] {
        T first = static_cast<T>(m->pointer);
        for (unsigned long long i = 0; i < m->elementCount; ++i) first[i].~element_type();
      };
    } else {
      m->destructor = [m] { static_cast<T>(m->pointer)->~element_type(); };
    }
  }

  // A handle of another type in the same hierarchy sharing this Manager
  // (static_cast of the pointer; the address must not move).
  template <typename U>
  sptr<U> Cast() const {
    sptr<U> out;
    if (manager == nullptr) return out;
    if (manager->pointer != nullptr &&
        static_cast<const void*>(static_cast<U>(Get())) != static_cast<const void*>(Get()))
      Debug::Crash(messages::core::sptrCastMovesPointer);
    out.manager = manager;
    manager->AddReference();
    return out;
  }

  // The Manager's values, for diagnostics and tests.
  const Manager* GetManager() const { return manager; }

private:
  template <typename>
  friend class sptr;

  static void* ToVoid(T p) { return const_cast<void*>(static_cast<const volatile void*>(p)); }

  static Manager* Create(T pointer, unsigned long long count) {
    Manager* m = new Manager(ToVoid(pointer), count);
    InstallOwningDestructorOn(m, pointer, count);
    return m;
  }

  static void InstallOwningDestructorOn(Manager* m, T p, unsigned long long count) {
    if constexpr (std::is_void_v<element_type>) {
      // Raw bytes: no destructors to run.
      m->destructor = [p] { delete[] static_cast<unsigned char*>(const_cast<void*>(p)); };
    } else if (count > 0) {
      m->destructor = [p] { delete[] p; };
    } else {
      m->destructor = [p] { delete p; };
    }
  }

  template <typename U>
  void CheckSameAddress() const {
    if (manager == nullptr || manager->pointer == nullptr) return;
    U derived = static_cast<U>(manager->pointer);
    if (static_cast<const void*>(static_cast<T>(derived)) != static_cast<const void*>(derived))
      Debug::Crash(messages::core::sptrCastMovesPointer);
  }

  void Release() {
    if (manager) std::exchange(manager, nullptr)->RemoveReference();
  }

  Manager* manager = nullptr;
};

} // namespace zel

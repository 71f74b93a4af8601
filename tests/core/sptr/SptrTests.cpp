/*
 * Exercises zel::sptr, a handle that shares a Manager carrying a referenceCount and flags among
 * all its copies. The tests cover empty handles, counting under copy and move, Delete nulling the
 * object for every holder, raw pointer assignment, array bounds and destruction order, objects
 * destroyed in place, locking, handles of a base type, and a destructor that releases its own
 * handle. Tracked appends its id to destroyed, which SetUp clears, so each test can check
 * destruction order exactly. Fatal errors arrive as std::runtime_error, and FatalMessage turns
 * them into text for comparison.
 */
#include "Engine/core/Sptr.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records destructor calls by id, in order.
std::vector<int> destroyed;

struct Tracked {
  int id = 0;
  Tracked() = default;
  explicit Tracked(int i) : id(i) {}
  // The destructor is virtual, so destroying a Derived through a Tracked pointer still records its
  // id.
  virtual ~Tracked() { destroyed.push_back(id); }
};

struct Derived : Tracked {
  explicit Derived(int i) : Tracked(i) {}
  // extra gives the cast back to Derived a value to check.
  int extra = 7;
};

class SptrTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    destroyed.clear();
  }

  template <typename T>
  static std::string FatalMessage(T&& action) {
    try {
      action();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no fatal error";
  }
};

using Handle = zel::sptr<Tracked*>;

} // namespace

TEST_F(SptrTest, EmptyHandlesFailOnAccessWithTheirOwnMessages) {
  zel::test::LogCapture log;
  // A null pointer creates no Manager at all.
  Handle fromNull(nullptr, 0);
  Handle empty;
  EXPECT_EQ(fromNull.GetManager(), nullptr);
  EXPECT_TRUE(fromNull == nullptr);
  EXPECT_EQ(fromNull.Get(), nullptr);
  EXPECT_TRUE(empty.IsNull());
  Handle copy = empty;
  EXPECT_EQ(copy.GetManager(), nullptr);

  // Each accessor has its own message: -> has no final period, * has one, and [] checks bounds
  // even on an empty handle.
  EXPECT_EQ(FatalMessage([&] { (void)empty->id; }), "Value was nullptr");
  EXPECT_EQ(FatalMessage([&] { (void)(*empty).id; }), "Value was nullptr.");
  EXPECT_EQ(FatalMessage([&] { (void)empty[0]; }), "Index was out of range.");
  EXPECT_TRUE(log.Contains("Value was nullptr"));
}

TEST_F(SptrTest, CopiesShareOneManagerAndTheLastReleaseDestroys) {
  {
    Handle a(new Tracked(1), 0);
    EXPECT_EQ(a.GetManager()->referenceCount, 1);
    // A handle created from new starts with a referenceCount of 1 and flags of 6.
    EXPECT_EQ(a.GetManager()->flags, 6);
    Handle b = a;
    EXPECT_EQ(a.GetManager()->referenceCount, 2);
    // Assigning a handle that shares the same Manager does not count it twice.
    b = a; // same Manager: unchanged
    EXPECT_EQ(a.GetManager()->referenceCount, 2);
    b = std::move(b); // self move: unchanged
    EXPECT_EQ(b.GetManager()->referenceCount, 2);
    // A move transfers the reference without changing the count and leaves the source with no
    // Manager.
    Handle c = std::move(b);
    EXPECT_EQ(b.GetManager(), nullptr);
    EXPECT_EQ(a.GetManager()->referenceCount, 2);
    EXPECT_TRUE(a == c);
    // Assigning nullptr to c releases one of the two references.
    c = nullptr;
    EXPECT_EQ(a.GetManager()->referenceCount, 1);
    EXPECT_TRUE(destroyed.empty());
  }
  // Leaving the scope drops the last reference, which destroys the object exactly once.
  EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(SptrTest, DeleteDestroysForEveryHolder) {
  zel::test::LogCapture log;
  Handle first(new Tracked(1), 0);
  Handle second = first;
  // Delete destroys at once even though second still holds a reference; second keeps the Manager
  // but now sees null.
  first.Delete();
  EXPECT_EQ(destroyed, std::vector<int>{1});
  EXPECT_EQ(first.GetManager(), nullptr);
  ASSERT_NE(second.GetManager(), nullptr);
  EXPECT_TRUE(second == nullptr);
  EXPECT_FALSE(second != nullptr);
  EXPECT_EQ(FatalMessage([&] { (void)second->id; }), "Value was nullptr");
  first.Delete(); // empty: nothing
  second = nullptr;
  // Releasing the last reference after Delete does not destroy the object again.
  EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(SptrTest, AssigningRawPointers) {
  Tracked* raw = new Tracked(1);
  Handle a(raw, 0);
  Handle b = a;
  a = raw; // the pointer it holds: nothing changes
  EXPECT_EQ(a.GetManager(), b.GetManager());
  EXPECT_EQ(a.GetManager()->referenceCount, 2);
  EXPECT_TRUE(a == raw);

  b = nullptr;
  a = static_cast<Tracked*>(nullptr); // last reference: destroyed; a keeps a Manager with a null pointer
  EXPECT_EQ(destroyed, std::vector<int>{1});
  ASSERT_NE(a.GetManager(), nullptr);
  EXPECT_TRUE(a == nullptr);
  EXPECT_TRUE(a == static_cast<Tracked*>(nullptr));

  // A handle whose Manager holds null can take a new object.
  a = new Tracked(2);
  EXPECT_EQ(a->id, 2);
  Handle empty;
  EXPECT_TRUE(empty == static_cast<Tracked*>(nullptr));
  EXPECT_FALSE(empty == a.Get());
}

TEST_F(SptrTest, ArraysCheckTheirBoundsAndDestroyLastToFirst) {
  zel::test::LogCapture log;
  Handle single(new Tracked(1), 0);
  // A count of 0 marks a single object, so even index 0 is out of range.
  EXPECT_EQ(FatalMessage([&] { (void)single[0]; }), "Index was out of range.");
  {
    Tracked* block = new Tracked[3];
    for (int i = 0; i < 3; ++i) block[i].id = 10 + i;
    Handle array(block, 3);
    EXPECT_EQ(array[2].id, 12);
    EXPECT_EQ(FatalMessage([&] { (void)array[3]; }), "Index was out of range.");
  }
  // An array handle with a count of 3 allows indices 0..2 and destroys its elements from last to
  // first.
  EXPECT_EQ(destroyed, (std::vector<int>{12, 11, 10}));

  // Arrays of plain unsigned ints and untyped byte buffers are accepted as well.
  zel::sptr<unsigned int*> indices(new unsigned int[4]{1, 2, 3, 4}, 4);
  EXPECT_EQ(indices[3], 4u);
  zel::sptr<void*> bytes(new unsigned char[16], 16);
  EXPECT_NE(bytes.Get(), nullptr);
}

TEST_F(SptrTest, PooledObjectsAreDestroyedInPlaceFirstToLast) {
  alignas(Tracked) unsigned char slot[sizeof(Tracked) * 3];
  Tracked* objects = reinterpret_cast<Tracked*>(slot);
  for (int i = 0; i < 3; ++i) new (&objects[i]) Tracked(20 + i);
  {
    Handle pooled(objects, 3);
    // SetManagementLevel switches to in-place destruction with no freeing, and the flags become 5.
    // Lock raises them to 13.
    pooled.SetManagementLevel();
    EXPECT_EQ(pooled.GetManager()->flags, 5);
    pooled.Lock();
    EXPECT_EQ(pooled.GetManager()->flags, 13);
  }
  // Nothing freed: freeing the stack slot would have crashed.
  EXPECT_EQ(destroyed, (std::vector<int>{20, 21, 22}));

  destroyed.clear();
  alignas(Tracked) unsigned char one[sizeof(Tracked)];
  Handle single(new (one) Tracked(30), 0);
  single.SetManagementLevel();
  // Delete on a single placement-constructed object also destroys it in place.
  single.Delete();
  EXPECT_EQ(destroyed, std::vector<int>{30});
}

TEST_F(SptrTest, LockedHandlesRefuseTheManagementLevel) {
  zel::test::LogCapture log;
  Handle empty;
  empty.SetManagementLevel(); // nothing
  empty.Lock();
  // On an empty handle, both calls do nothing and log nothing.
  EXPECT_EQ(log.Text(), "");

  Handle locked(new Tracked(1), 0);
  locked.Lock();
  locked.SetManagementLevel();
  EXPECT_TRUE(log.Contains("sptr locked.  cannot change management level."));
  // The refusal leaves the flags at 14, the value Lock set.
  EXPECT_EQ(locked.GetManager()->flags, 14);
  locked = nullptr; // still the freeing destructor (a leak would show under the sanitizer)
  EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(SptrTest, HandlesOfABaseTypeShareTheManager) {
  zel::test::LogCapture log;
  zel::sptr<Derived*> derived(new Derived(5), 0);
  // Converting to the base-type handle shares the same Manager, so the count becomes 2.
  Handle base = derived;
  EXPECT_EQ(derived.GetManager()->referenceCount, 2);
  EXPECT_EQ(base->id, 5);
  // Cast gives a derived-type handle, through which the derived field can be read.
  zel::sptr<Derived*> back = base.Cast<Derived*>();
  EXPECT_EQ(back->extra, 7);
  // Delete through the base handle nulls all three handles, since they share the Manager.
  base.Delete();
  EXPECT_EQ(destroyed, std::vector<int>{5});
  EXPECT_TRUE(derived == nullptr);
  EXPECT_TRUE(back == nullptr);
}

TEST_F(SptrTest, ADestructorReleasingAnotherHandleOfItselfRunsOnce) {
  struct SelfHolder {
    zel::sptr<SelfHolder*> self;
    // The destructor releases a handle to its own object. The expected single 99 shows that this
    // nested release does not destroy the object a second time.
    ~SelfHolder() {
      destroyed.push_back(99);
      self = nullptr;
    }
  };
  zel::sptr<SelfHolder*> handle(new SelfHolder, 0);
  handle->self = handle;
  handle.Delete();
  EXPECT_EQ(destroyed, std::vector<int>{99});
}

// The budget: sizes read strictly, every limit lowering what is available, and a job that does
// not fit refused with both figures.
#include "AvailableMemory.h"
#include "InsufficientMemory.h"
#include "MemoryCosts.h"
#include "MemoryLimitError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

// Sets the variable to value, or removes it for null.
void SetLimitVariable(const char* value) {
#if defined(_WIN32)
  _putenv_s(LatticeMemory::LimitVariable, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    ::setenv(LatticeMemory::LimitVariable, value, 1);
  } else {
    ::unsetenv(LatticeMemory::LimitVariable);
  }
#endif
}

// Sets LATTICE_MEMORY_LIMIT for the life of the object, then restores what was there.
class LimitVariableSet {
public:
  explicit LimitVariableSet(const char* value) {
    if (const char* old = std::getenv(LatticeMemory::LimitVariable)) {
      Saved = old;
    }
    SetLimitVariable(value);
  }
  ~LimitVariableSet() { SetLimitVariable(Saved ? Saved->c_str() : nullptr); }
  LimitVariableSet(const LimitVariableSet&) = delete;
  LimitVariableSet& operator=(const LimitVariableSet&) = delete;

private:
  std::optional<std::string> Saved;
};

} // namespace

TEST(AvailableMemory, SizesAreReadStrictly) {
  struct Case {
    const char* Text;
    std::uint64_t Bytes;
  };
  const Case accepted[] = {{"1", 1},
                           {"4096", 4096},
                           {"64K", 64ull << 10},
                           {"512m", 512ull << 20},
                           {"2G", 2ull << 30},
                           {"3t", 3ull << 40},
                           {"18446744073709551615", UINT64_MAX}};
  for (const Case& c : accepted) {
    EXPECT_EQ(LatticeMemory::ParseSize(c.Text, "LIMIT"), c.Bytes) << c.Text;
  }
  // The garbage the old parser took for "no limit" ("abc", "-1"), for one byte ("1e99") or for
  // five bytes ("5X"), and the other ways a size can be miswritten.
  const char* refused[] = {
      "abc",          "-1",  "1e99", "5X", "",    " 1M", "1M ",
      "1.5G",         "+1",  "0",    "0K", "1MB", "1KK", "18446744073709551616",
      "17179869184G", "0x10"};
  for (const char* text : refused) {
    try {
      LatticeMemory::ParseSize(text, "LIMIT");
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const LatticeMemory::MemoryLimitError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(std::string("LIMIT=\"") + text + "\" is not a memory size", 0), 0u)
          << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(AvailableMemory, TheVariableLowersTheBudgetAndGarbageInItIsRefused) {
  const std::uint64_t unset = [] {
    SetLimitVariable(nullptr);
    return LatticeMemory::AvailableBytes();
  }();
  EXPECT_LE(unset, LatticeMemory::PhysicalBytes());
  {
    const LimitVariableSet limit("1M");
    EXPECT_EQ(LatticeMemory::AvailableBytes(), std::uint64_t{1} << 20);
    EXPECT_NO_THROW(LatticeMemory::Require(1 << 20, "a job that fits"));
    try {
      LatticeMemory::Require((1 << 20) + 1, "the job");
      ADD_FAILURE() << "accepted";
    } catch (const LatticeMemory::InsufficientMemory& error) {
      EXPECT_STREQ(error.what(), "the job needs about 1.0 MB of memory, more than the 1.0 MB "
                                 "available");
      EXPECT_EQ(error.Needed(), (1u << 20) + 1);
      EXPECT_EQ(error.Available(), 1u << 20);
    }
  }
  {
    // A limit above the machine's memory does not raise the budget.
    const LimitVariableSet limit("16777215T");
    EXPECT_EQ(LatticeMemory::AvailableBytes(), unset);
  }
  {
    const LimitVariableSet limit("abc");
    EXPECT_THROW(LatticeMemory::AvailableBytes(), LatticeMemory::MemoryLimitError);
    EXPECT_THROW(LatticeMemory::Require(1, "any job"), LatticeMemory::MemoryLimitError);
  }
  {
    // Empty is the same as unset.
    const LimitVariableSet limit("");
    EXPECT_EQ(LatticeMemory::AvailableBytes(), unset);
  }
}

// Not under AddressSanitizer, whose reserved shadow memory already passes any such limit.
#if defined(__unix__) && !defined(LATTICE_SANITIZED_BUILD)
TEST(AvailableMemory, TheDataLimitLowersTheBudget) {
  SetLimitVariable(nullptr);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
  rlimit lowered = saved;
  // Far above what this test program uses, far below any machine's memory.
  lowered.rlim_cur = 3'000'000'000ull < saved.rlim_max ? 3'000'000'000ull : saved.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &lowered), 0);
  const std::uint64_t available = LatticeMemory::AvailableBytes();
  setrlimit(RLIMIT_DATA, &saved);
  EXPECT_LE(available, lowered.rlim_cur);
}
#endif

TEST(AvailableMemory, EstimatesSaturateAndPrintInTheLargestUnit) {
  EXPECT_EQ(LatticeMemory::ModelBytes(10, 20),
            10 * LatticeMemory::BytesPerNode + 20 * LatticeMemory::BytesPerBeam);
  EXPECT_EQ(LatticeMemory::ModelBytes(UINT64_MAX / 2, 1), UINT64_MAX);
  EXPECT_EQ(LatticeMemory::ModelBytes(1, UINT64_MAX / 2), UINT64_MAX);
  EXPECT_EQ(LatticeMemory::Times(UINT64_MAX, 0), 0u);
  EXPECT_EQ(LatticeMemory::Plus(UINT64_MAX - 1, 2), UINT64_MAX);
  const std::pair<std::uint64_t, const char*> texts[] = {{0, "0 bytes"},
                                                         {999, "999 bytes"},
                                                         {1000, "1.0 kB"},
                                                         {999'960, "1.0 MB"},
                                                         {46'200'000'000ull, "46.2 GB"},
                                                         {UINT64_MAX, "18.4 EB"}};
  for (const auto& [bytes, text] : texts) {
    EXPECT_EQ(LatticeMemory::BytesText(bytes), text) << bytes;
  }
}

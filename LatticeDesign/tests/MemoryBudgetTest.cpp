// The memory estimate and the refusal of what does not fit.
#include "MemoryBudget.h"
#include "DesignError.h"
#include "JoinedLatticeGenerator.h"
#include "UnitCell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__unix__)
#include <sys/resource.h>
#endif

using LatticeDesign::BlockSettings;
using LatticeDesign::DesignError;
using LatticeDesign::JoinedLatticeGenerator;
using LatticeDesign::MemoryBudget;
using LatticeDesign::UnitCell;

TEST(MemoryBudget, EstimatesSaturateAndTooMuchIsRefusedWithTheFigure) {
  EXPECT_EQ(MemoryBudget::ModelBytes(10, 20),
            10 * MemoryBudget::BytesPerNode + 20 * MemoryBudget::BytesPerBeam);
  EXPECT_EQ(MemoryBudget::ModelBytes(UINT64_MAX / 2, 1), UINT64_MAX);
  EXPECT_EQ(MemoryBudget::BytesText(999), "999 bytes");
  EXPECT_EQ(MemoryBudget::BytesText(46'200'000'000ull), "46.2 GB");

  const auto available = MemoryBudget::AvailableBytes();
  ASSERT_TRUE(available.has_value());
  EXPECT_NO_THROW(MemoryBudget::Require(1000, "a small job"));
  try {
    MemoryBudget::Require(UINT64_MAX, "the job");
    ADD_FAILURE() << "accepted";
  } catch (const DesignError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("the job needs about ", 0), 0u) << error.what();
    EXPECT_NE(std::string(error.what()).find(MemoryBudget::BytesText(*available)),
              std::string::npos);
  }

  // 300 x 300 x 300 bcc cells: 54 million nodes and 216 million beams, tens of gigabytes.
  BlockSettings settings;
  settings.Cells[0] = settings.Cells[1] = settings.Cells[2] = 300;
  const auto counts = JoinedLatticeGenerator::Count(UnitCell::BuiltIn("bcc"), settings);
  EXPECT_EQ(counts.Nodes, 301ull * 301 * 301 + 300ull * 300 * 300);
  EXPECT_EQ(counts.Beams, 8ull * 300 * 300 * 300);
  EXPECT_GT(MemoryBudget::ModelBytes(counts.Nodes, counts.Beams), 40'000'000'000ull);
}

// Not under AddressSanitizer, whose reserved shadow memory already passes any such limit.
#if defined(__unix__) && !defined(__SANITIZE_ADDRESS__)
TEST(MemoryBudget, AnAddressSpaceLimitLowersWhatIsAvailable) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
  rlimit lowered = saved;
  // Far above what this test program uses, far below any machine's memory.
  lowered.rlim_cur = 3'000'000'000ull < saved.rlim_max ? 3'000'000'000ull : saved.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &lowered), 0);
  const auto available = MemoryBudget::AvailableBytes();
  setrlimit(RLIMIT_DATA, &saved);
  ASSERT_TRUE(available.has_value());
  EXPECT_LE(*available, lowered.rlim_cur);
}
#endif

// Double dispatch between the two model classes and the visitors: which overload a model's
// Accept reaches, what the type visitor hands out, and what host-derived classes change.
#include "LatticeNBModel.h"
#include "LatticeNBModelConstVisitor.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

namespace {

using LatticeType = LatticeNBModelTypeVisitor::LatticeType;

// Values no visit ever stores, so a GetType that leaves its output alone is caught.
constexpr LatticeType kUnwrittenType = static_cast<LatticeType>(77);

// Host model classes of the four shapes a host can give Accept.
class HostPlainModel : public LatticeNBModel {};
// Inherits Accept from the pattern lattice, so visitors see it as a pattern lattice; a host class
// gets no kind of its own by deriving.
class HostPatternModel : public LatticePatternNBModel {};

// Sends the visitor straight to VisitDefault, past both VisitConcrete overloads, which the type
// visitor answers with E_FAIL and the undefined kind.
class DefaultVisitModel : public LatticeNBModel {
public:
  HRESULT Accept(LatticeNBModelConstVisitor& visitor) const override {
    return visitor.VisitDefault(*this);
  }
};

// Never calls the visitor back. A type visitor therefore keeps the kind it held before, which lets
// the tests below read that held kind through GetType without disturbing it.
class SilentModel : public LatticeNBModel {
public:
  explicit SilentModel(HRESULT result) : Result(result) {}
  HRESULT Accept(LatticeNBModelConstVisitor&) const override { return Result; }

private:
  HRESULT Result;
};

// The kind a primed type visitor holds before the visit under test.
LatticeType Prime(LatticeNBModelTypeVisitor& visitor, const LatticeNBModel& model) {
  // EXPECT_EQ does not stop the test, so a failed visit still returns whatever was written here;
  // callers compare the result with the kind they need.
  LatticeType type = kUnwrittenType;
  EXPECT_EQ(visitor.GetType(model, type), S_OK);
  return type;
}

// One row of the table below. It holds a factory and not a model because test parameters are
// copied and models cannot be.
struct OutcomeCase {
  const char* name;
  std::function<std::unique_ptr<LatticeNBModel>()> make;
  // What the base visitor's Visit returns: E_FAIL where its own default is reached, otherwise
  // whatever the model's Accept returns.
  HRESULT plainVisitResult;
  HRESULT getTypeResult;
  LatticeType typeOnNewVisitor;
  // After the same visitor has found a pattern lattice.
  LatticeType typeAfterPatternVisit;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

class LatticeKindOutcome : public testing::TestWithParam<OutcomeCase> {};

// Visits one model with three visitors. The plain one shows the bare dispatch result, the fresh
// and the primed one together tell a visit that sets the kind from one that leaves it alone.
TEST_P(LatticeKindOutcome, VisitAndGetTypeFollowTheModelsClass) {
  const OutcomeCase& c = GetParam();
  const std::unique_ptr<LatticeNBModel> model = c.make();

  LatticeNBModelConstVisitor plain;
  EXPECT_EQ(plain.Visit(*model), c.plainVisitResult);

  LatticeNBModelTypeVisitor fresh;
  LatticeType type = kUnwrittenType;
  EXPECT_EQ(fresh.GetType(*model, type), c.getTypeResult);
  EXPECT_EQ(type, c.typeOnNewVisitor);

  // Primed with a pattern lattice, the visitor holds a kind that differs from a new visitor's. A
  // model whose Accept skips the visitor then reports PatternLattice here but UndefinedLattice
  // above.
  LatticeNBModelTypeVisitor primed;
  const LatticePatternNBModel pattern;
  ASSERT_EQ(Prime(primed, pattern), LatticeNBModelTypeVisitor::PatternLattice);
  // Reset to the sentinel, or a GetType that wrote nothing would pass on the value left by the
  // fresh visitor.
  type = kUnwrittenType;
  EXPECT_EQ(primed.GetType(*model, type), c.getTypeResult);
  EXPECT_EQ(type, c.typeAfterPatternVisit);
}

// The unique_ptr to Model converts to one to the base, which is sound because the base destructor
// is virtual.
template <class Model>
std::function<std::unique_ptr<LatticeNBModel>()> Make() {
  return [] { return std::make_unique<Model>(); };
}

// The result is captured by value, since the returned function runs long after this call has
// ended.
std::function<std::unique_ptr<LatticeNBModel>()> MakeSilent(HRESULT result) {
  return [result] { return std::make_unique<SilentModel>(result); };
}

// One stamped node in the own part and one in the pattern: the reported kind must follow the class
// and not the content.
std::unique_ptr<LatticeNBModel> MakeFilledPattern() {
  auto model = std::make_unique<LatticePatternNBModel>();
  model->GetPattern().AddNode(0, 0, 0, 0);
  model->AddPattern(1, 0, 0);
  return model;
}

constexpr LatticeType kBase = LatticeNBModelTypeVisitor::BaseLattice;
constexpr LatticeType kPattern = LatticeNBModelTypeVisitor::PatternLattice;
constexpr LatticeType kUndefined = LatticeNBModelTypeVisitor::UndefinedLattice;

// The last two columns differ just for the silent models. DefaultVisitModel has kUndefined in
// both, because reaching VisitDefault clears a held kind. GetType writes its output even when it
// returns a failure, so kUnwrittenType is expected nowhere. The positive result 1 must come back
// as it is, not folded into S_OK.
INSTANTIATE_TEST_SUITE_P(
    Models, LatticeKindOutcome,
    testing::Values(
        OutcomeCase{"Plain", Make<LatticeNBModel>(), E_FAIL, S_OK, kBase, kBase},
        OutcomeCase{"EmptyPattern", Make<LatticePatternNBModel>(), E_FAIL, S_OK, kPattern,
                    kPattern},
        OutcomeCase{"FilledPattern", MakeFilledPattern, E_FAIL, S_OK, kPattern, kPattern},
        OutcomeCase{"HostPlain", Make<HostPlainModel>(), E_FAIL, S_OK, kBase, kBase},
        OutcomeCase{"HostPattern", Make<HostPatternModel>(), E_FAIL, S_OK, kPattern, kPattern},
        OutcomeCase{"HostAcceptCallsVisitDefault", Make<DefaultVisitModel>(), E_FAIL, E_FAIL,
                    kUndefined, kUndefined},
        OutcomeCase{"HostAcceptReturnsOk", MakeSilent(S_OK), S_OK, S_OK, kUndefined, kPattern},
        OutcomeCase{"HostAcceptReturnsInvalidArg", MakeSilent(E_INVALIDARG), E_INVALIDARG,
                    E_INVALIDARG, kUndefined, kPattern},
        OutcomeCase{"HostAcceptReturnsPositive", MakeSilent(1), 1, 1, kUndefined, kPattern}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// Reads the held kind of each visitor through a silent model, which leaves that kind as it was.
TEST(LatticeTypeVisitor, HeldTypeTravelsWithCopiesAndAssignment) {
  const LatticePatternNBModel pattern;
  const LatticeNBModel plain;
  const SilentModel silent(S_OK);

  LatticeNBModelTypeVisitor original;
  ASSERT_EQ(Prime(original, pattern), kPattern);
  LatticeNBModelTypeVisitor copy(original);
  LatticeNBModelTypeVisitor assigned;
  // Given a different kind first, so that finding kPattern afterwards can come from the assignment
  // alone.
  ASSERT_EQ(Prime(assigned, plain), kBase);
  LatticeNBModelTypeVisitor& assignResult = (assigned = original);
  EXPECT_EQ(&assignResult, &assigned);

  // The original is checked as well: being copied from must not change what it holds.
  for (LatticeNBModelTypeVisitor* visitor : {&original, &copy, &assigned}) {
    LatticeType type = kUnwrittenType;
    EXPECT_EQ(visitor->GetType(silent, type), S_OK);
    EXPECT_EQ(type, kPattern);
  }

  // A copy of a new visitor holds no kind either.
  const LatticeNBModelTypeVisitor blank;
  LatticeNBModelTypeVisitor blankCopy(blank);
  LatticeType type = kUnwrittenType;
  EXPECT_EQ(blankCopy.GetType(silent, type), S_OK);
  EXPECT_EQ(type, kUndefined);
}

// A refused visit is followed once by a pattern and once by a plain lattice, and both kinds are
// followed by a refusal, so a kind left over from the previous step would show up in the next one.
TEST(LatticeTypeVisitor, ReusedAcrossKindsReportsEachModelsOwnKind) {
  const LatticePatternNBModel pattern;
  const LatticeNBModel plain;
  const DefaultVisitModel refusing;
  LatticeNBModelTypeVisitor visitor;

  const std::pair<const LatticeNBModel*, std::pair<HRESULT, LatticeType>> sequence[] = {
      {&pattern, {S_OK, kPattern}},      {&plain, {S_OK, kBase}},
      {&refusing, {E_FAIL, kUndefined}}, {&pattern, {S_OK, kPattern}},
      {&refusing, {E_FAIL, kUndefined}}, {&plain, {S_OK, kBase}}};
  for (const auto& step : sequence) {
    LatticeType type = kUnwrittenType;
    EXPECT_EQ(visitor.GetType(*step.first, type), step.second.first);
    EXPECT_EQ(type, step.second.second);
  }
}

// Alternates a direct visit with a GetType on a silent model. The silent model calls nothing on
// the visitor, so the type read is the one the preceding visit stored.
TEST(LatticeTypeVisitor, InheritedVisitSetsTheHeldType) {
  const LatticePatternNBModel pattern;
  const LatticeNBModel plain;
  const SilentModel silent(S_OK);
  LatticeNBModelTypeVisitor visitor;
  // Access is checked against the static type, so the overrides that are private in the type
  // visitor can be called through this reference, while virtual dispatch still runs them.
  LatticeNBModelConstVisitor& asBase = visitor;
  LatticeType type = kUnwrittenType;

  EXPECT_EQ(visitor.Visit(pattern), S_OK);
  ASSERT_EQ(visitor.GetType(silent, type), S_OK);
  EXPECT_EQ(type, kPattern);

  // The private overrides are still the ones reached through the base.
  EXPECT_EQ(asBase.VisitConcrete(plain), S_OK);
  ASSERT_EQ(visitor.GetType(silent, type), S_OK);
  EXPECT_EQ(type, kBase);

  // A refusal is more than an error code: it also replaces the held BaseLattice with
  // UndefinedLattice.
  EXPECT_EQ(asBase.VisitDefault(plain), E_FAIL);
  ASSERT_EQ(visitor.GetType(silent, type), S_OK);
  EXPECT_EQ(type, kUndefined);
}

// A host visitor that handles no kind: every lattice reaches VisitDefault.
class DefaultOnlyVisitor : public LatticeNBModelConstVisitor {
public:
  // Returns 42, which is neither S_OK nor E_FAIL, so a result replaced on its way back through
  // VisitConcrete, Accept or Visit is noticed.
  HRESULT VisitDefault(const LatticeNBModel& model) override {
    ++Calls;
    Seen = &model;
    return 42;
  }
  int Calls = 0;
  // Not owned; the tests compare it with the address of a model that is still alive to prove which
  // object arrived.
  const LatticeNBModel* Seen = nullptr;
};

// A host visitor that handles plain lattices alone.
class PlainOnlyVisitor : public LatticeNBModelConstVisitor {
public:
  using LatticeNBModelConstVisitor::VisitConcrete;
  // Declaring this overload alone would hide the inherited one for pattern lattices; the using
  // declaration keeps both visible by name.
  HRESULT VisitConcrete(const LatticeNBModel& model) override {
    ++PlainCalls;
    Seen = &model;
    return 3;
  }
  // Answers 4 where the plain overload answers 3, so the result alone tells which of the two was
  // reached.
  HRESULT VisitDefault(const LatticeNBModel& model) override {
    ++DefaultCalls;
    Seen = &model;
    return 4;
  }
  int PlainCalls = 0;
  int DefaultCalls = 0;
  const LatticeNBModel* Seen = nullptr;
};

TEST(HostVisitor, OverridingVisitDefaultAloneReceivesBothKinds) {
  const LatticeNBModel plain;
  const LatticePatternNBModel pattern;
  // Visited through a base reference, so the static type cannot pick the overload; the model's own
  // Accept has to.
  const LatticeNBModel& patternAsBase = pattern;
  DefaultOnlyVisitor visitor;

  EXPECT_EQ(visitor.Visit(plain), 42);
  EXPECT_EQ(visitor.Seen, &plain);
  EXPECT_EQ(visitor.Visit(patternAsBase), 42);
  EXPECT_EQ(visitor.Seen, &patternAsBase);
  // The same object, not a copy of its base part.
  EXPECT_EQ(static_cast<const void*>(visitor.Seen),
            static_cast<const void*>(static_cast<const LatticeNBModel*>(&pattern)));
  EXPECT_EQ(visitor.Calls, 2);
}

// A pattern lattice is also a LatticeNBModel, yet it must not slip into the plain overload. Its
// own VisitConcrete overload is not overridden here and falls back to VisitDefault, for the
// host-derived pattern as well.
TEST(HostVisitor, OverridingPlainVisitConcreteLeavesPatternsToVisitDefault) {
  const LatticeNBModel plain;
  const HostPlainModel hostPlain;
  const LatticePatternNBModel pattern;
  const HostPatternModel hostPattern;
  PlainOnlyVisitor visitor;

  EXPECT_EQ(visitor.Visit(plain), 3);
  EXPECT_EQ(visitor.Seen, &plain);
  EXPECT_EQ(visitor.Visit(hostPlain), 3);
  EXPECT_EQ(visitor.Seen, &hostPlain);
  EXPECT_EQ(visitor.PlainCalls, 2);
  EXPECT_EQ(visitor.DefaultCalls, 0);

  EXPECT_EQ(visitor.Visit(pattern), 4);
  EXPECT_EQ(visitor.Seen, &pattern);
  EXPECT_EQ(visitor.Visit(hostPattern), 4);
  EXPECT_EQ(visitor.Seen, &hostPattern);
  EXPECT_EQ(visitor.PlainCalls, 2);
  EXPECT_EQ(visitor.DefaultCalls, 2);
}

// Calls Accept directly, without Visit in between, so a result altered by Accept itself would be
// seen.
TEST(HostVisitor, AcceptPassesTheVisitResultBackUnchanged) {
  const LatticeNBModel plain;
  const LatticePatternNBModel pattern;
  DefaultOnlyVisitor visitor;
  EXPECT_EQ(plain.Accept(visitor), 42);
  EXPECT_EQ(pattern.Accept(visitor), 42);
  EXPECT_EQ(visitor.Calls, 2);
}

// Detects whether V's visit members can be called from outside V.
template <class V, class = void>
struct HasPublicVisitDefault : std::false_type {};
// Chosen when the call is well formed. Access is checked during substitution, so a private member
// discards this specialization quietly and the false primary template applies.
template <class V>
struct HasPublicVisitDefault<V, std::void_t<decltype(std::declval<V&>().VisitDefault(
                                    std::declval<const LatticeNBModel&>()))>> : std::true_type {};

// Takes the model class as well because VisitConcrete is overloaded; each kind is probed with an
// argument of its own type.
template <class V, class Model, class = void>
struct HasPublicVisitConcrete : std::false_type {};
template <class V, class Model>
struct HasPublicVisitConcrete<
    V, Model, std::void_t<decltype(std::declval<V&>().VisitConcrete(std::declval<const Model&>()))>>
    : std::true_type {};

// The checks run at compile time: a violation breaks the build of this test, and at run time the
// body does nothing.
TEST(LatticeKindTypes, FixedValuesWidthsAndAccess) {
  static_assert(std::is_same_v<std::underlying_type_t<LatticeType>, std::int32_t>);
  static_assert(LatticeNBModelTypeVisitor::UndefinedLattice == -1);
  static_assert(LatticeNBModelTypeVisitor::BaseLattice == 0);
  static_assert(LatticeNBModelTypeVisitor::PatternLattice == 1);

  static_assert(std::is_same_v<HRESULT, std::int32_t>);
  static_assert(S_OK == 0);
  // The code has its top bit set and exceeds the int32 maximum, so the cast gives a negative
  // number, in line with the sign check below.
  static_assert(E_FAIL == static_cast<std::int32_t>(0x80004005u));
  static_assert(E_INVALIDARG == static_cast<std::int32_t>(0x80070057u));
  static_assert(E_FAIL < 0 && E_INVALIDARG < 0);

  // Visitors are values; models are neither copied nor assigned.
  static_assert(std::is_copy_constructible_v<LatticeNBModelConstVisitor>);
  static_assert(std::is_copy_assignable_v<LatticeNBModelConstVisitor>);
  static_assert(std::is_copy_constructible_v<LatticeNBModelTypeVisitor>);
  static_assert(std::is_copy_assignable_v<LatticeNBModelTypeVisitor>);
  static_assert(!std::is_copy_constructible_v<LatticeNBModel>);
  static_assert(!std::is_copy_assignable_v<LatticeNBModel>);
  static_assert(!std::is_copy_constructible_v<LatticePatternNBModel>);
  static_assert(!std::is_copy_assignable_v<LatticePatternNBModel>);

  // Models are deleted through base pointers, as the unique_ptr factories above do, which is
  // undefined without a virtual destructor.
  static_assert(std::has_virtual_destructor_v<LatticeNBModelConstVisitor>);
  static_assert(std::has_virtual_destructor_v<LatticeNBModel>);
  static_assert(std::is_convertible_v<LatticePatternNBModel*, LatticeNBModel*>);
  static_assert(std::is_convertible_v<LatticeNBModelTypeVisitor*, LatticeNBModelConstVisitor*>);

  // The base's visits are open to hosts; the type visitor's are reached through Accept alone.
  static_assert(HasPublicVisitDefault<LatticeNBModelConstVisitor>::value);
  static_assert(HasPublicVisitConcrete<LatticeNBModelConstVisitor, LatticeNBModel>::value);
  static_assert(HasPublicVisitConcrete<LatticeNBModelConstVisitor, LatticePatternNBModel>::value);
  static_assert(!HasPublicVisitDefault<LatticeNBModelTypeVisitor>::value);
  static_assert(!HasPublicVisitConcrete<LatticeNBModelTypeVisitor, LatticeNBModel>::value);
  static_assert(!HasPublicVisitConcrete<LatticeNBModelTypeVisitor, LatticePatternNBModel>::value);
}

} // namespace

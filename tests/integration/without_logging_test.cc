// The product where the logging library is missing: a copy of the module with its strings and its
// product-information library, in a folder without "lethrin". Nothing in this program loads the
// library either, so every trace line and error the product writes has nowhere to go. The product
// must work exactly as it does with a log: popups shown, clicks answered, nothing left held.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "agent/agent.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/text.h"
#include "platform/library.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace {

using ::testing::IsEmpty;

TEST(WithoutLoggingTest, TheProductRunsItsWholeLifeSilently) {
  test::TempFolder folder;
  const std::filesystem::path built = agent::ToUtf8(test::BuiltFile(""));
  for (const char16_t* library : {u"brenwick.dll", u"tiberon.dll"}) {
    const std::string file = test::LibraryFile(library);
    std::filesystem::copy(built / file, folder / file);
  }
  std::filesystem::copy(built / "lang", folder / "lang", std::filesystem::copy_options::recursive);

  agent::Agent agent(agent::Mode::kManual);
  {
    agent::Product product = agent.LoadProduct(agent::FromUtf8((folder / test::LibraryFile(u"brenwick.dll")).string()));
    ASSERT_TRUE(product) << agent::ToUtf8(product.load_error());
    ASSERT_EQ(product.Init(), 0u);
    ASSERT_EQ(product.Start(), 0u);
    agent.RunUntilIdle();
    EXPECT_FALSE(platform::Library::IfLoaded(u"lethrin.dll")) << "the product found a logging library";

    agent.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"evil.exe");
    agent.fake<agent::FyrStatisticsFake>().RaiseExploit(2, u"exploit.exe");
    agent.RunUntilIdle();
    ASSERT_EQ(agent.popups().ShownCount(), 2u);
    EXPECT_EQ(agent.popups().Shown(0)->pages[0].title, agent.product_info().Expand(test::EnglishText(155)));
    EXPECT_EQ(agent.popups().ClickLink(agent::kLastShown), 0);
    agent.RunUntilIdle();
    EXPECT_EQ(agent.popup_results().Reports().size(), 1u);

    EXPECT_EQ(product.Stop(), 0u);
    EXPECT_EQ(product.UnInit(), 0u);
    product.Release();
  }
  const agent::ShutdownReport report = agent.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

}  // namespace

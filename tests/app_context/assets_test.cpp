#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "app_context/app_context.hpp"
#include "app_context/brotli_asset_table.hpp"

namespace korvi::config {
namespace {

std::string read_source_file(const std::string& relative) {
    std::ifstream in(std::string(KORVI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, IndexHtmlIsTheStubPage) {
    const auto context = build_app_context(embedded_assets());
    ASSERT_TRUE(context.has_value());
    const fw::AssetTable& table = *context->assets;

    const auto page = table.get("/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->size(), 472u);
    EXPECT_EQ(*page, read_source_file("config/dist-stub/index.html"));
    EXPECT_TRUE(page->starts_with("<!doctype html>\n<!--\n"));
    EXPECT_TRUE(page->ends_with("\n-->\n<html><body></body></html>\n"));
    // Six comment lines between the doctype + "<!--" and "-->" + the document line.
    EXPECT_EQ(std::count(page->begin(), page->end(), '\n'), 10);
    EXPECT_EQ(page->find("<script"), std::string::npos);

    // Decompressed anew on each lookup: the answers are equal and independent.
    EXPECT_EQ(table.get("/index.html"), page);
    EXPECT_EQ(table.keys(), std::vector<std::string>{"/index.html"});
    EXPECT_TRUE(context->assets->content_hashes("/index.html").empty());
}

TEST(EmbeddedAssets, OnlyTheExactKeyAnswers) {
    const auto context = build_app_context(embedded_assets());
    ASSERT_TRUE(context.has_value());
    for (const char* key :
         {"/", "", "index.html", "/index.htm", "/INDEX.html", "/index.html/", "//index.html",
          "/./index.html", "/index.html?x", "/dist-stub/index.html"}) {
        EXPECT_FALSE(context->assets->get(key).has_value()) << key;
    }
}

TEST(EmbeddedAssets, StaysCompressedUntilLookedUp) {
    const EmbeddedAssets assets = embedded_assets();
    ASSERT_EQ(assets.entries.size(), 1u);
    const auto& stream = assets.entries.at("/index.html");
    EXPECT_LT(stream.size(), 472u);
    EXPECT_EQ(brotli_decompress(stream)->size(), 472u);
    EXPECT_TRUE(assets.global_hashes.empty());
    EXPECT_TRUE(assets.page_hashes.empty());
}

TEST(BrotliAssetTable, ABrokenStreamAnswersNothing) {
    const EmbeddedAssets good = embedded_assets();
    const auto& stream = good.entries.at("/index.html");
    const std::vector<std::uint8_t> whole(stream.begin(), stream.end());
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 3);
    std::vector<std::uint8_t> trailing = whole;
    trailing.push_back(0);
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

    EmbeddedAssets assets;
    assets.entries = {{"/whole", whole},
                      {"/truncated", truncated},
                      {"/trailing", trailing},
                      {"/garbage", garbage},
                      {"/empty", {}}};
    const BrotliAssetTable table(std::move(assets));
    EXPECT_EQ(table.get("/whole")->size(), 472u);
    for (const char* key : {"/truncated", "/trailing", "/garbage", "/empty"}) {
        EXPECT_FALSE(table.get(key).has_value()) << key;
    }
}

}  // namespace
}  // namespace korvi::config

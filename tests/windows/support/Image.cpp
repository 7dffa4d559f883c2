/*
 * Takes an image through the module's calls in the order a host makes them and reads its tags. A
 * failed check is recorded without stopping the case.
 */
#include "support/Image.h"

#include "support/Check.h"

namespace wintest {

OpenedImage openImage(HostFile& file, int mode) {
    OpenedImage image;
    image.analyzer.reset(LoadedDll::instance().newAnalyzer());
    if (!CHECK(image.analyzer != nullptr)) return image;
    image.identified = image.analyzer->identify(&file, nullptr);
    // An unrecognised file gets no reader, so callers must check identified before using it.
    if (image.identified != recognised) return image;
    image.reader.reset(image.analyzer->createReader(&file));
    if (!CHECK(image.reader != nullptr)) return image;
    image.opened = image.reader->open(mode);
    return image;
}

std::int32_t tagInt(FileReader& reader, int tag) {
    // Preset so the result is defined even if getTag writes nothing.
    std::int32_t value = -12345;
    CHECK_EQ(reader.getTag(tag, &value), succeeded);
    return value;
}

float tagReal(FileReader& reader, int tag) {
    float value = -1.0f;
    CHECK_EQ(reader.getTag(tag, &value), succeeded);
    return value;
}

const ColorMapEntry* tagColorMap(FileReader& reader) {
    const ColorMapEntry* map = nullptr;
    CHECK_EQ(reader.getTag(colorMap, &map), succeeded);
    return map;
}

} // namespace wintest

// The generated XML documents the XML benchmarks load and save, so that every parser
// is measured on the same bytes: four shapes (deep chains, many small elements, many
// attributes, long text with a character reference), each of about the size asked.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

enum Shape { kDeep, kWide, kAttributes, kText };
inline const char* const shapeNames[] = {"deep", "wide", "attributes", "text"};

inline std::string Generate(Shape shape, size_t bytes) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (int n = 0; out.size() < bytes; ++n) {
        const std::string id = std::to_string(n);
        switch (shape) {
            case kDeep:
                // Chains 200 deep: deep, yet inside every parser's default depth limit.
                for (int d = 0; d < 200; ++d) out += "<level d=\"" + std::to_string(d) + "\">";
                out += "leaf " + id;
                for (int d = 0; d < 200; ++d) out += "</level>";
                out += "\n";
                break;
            case kWide:
                out += "  <item id=\"" + id + "\">value " + id + "</item>\n";
                break;
            case kAttributes:
                out += "  <record";
                for (int a = 0; a < 24; ++a)
                    out +=
                        " field" + std::to_string(a) + "=\"v" + id + "_" + std::to_string(a) + "\"";
                out += "/>\n";
                break;
            case kText:
                out += "  <para n=\"" + id + "\">";
                for (int w = 0; w < 60; ++w) out += "lorem ipsum dolor sit amet &#x26; ";
                out += "</para>\n";
                break;
        }
    }
    out += "</root>\n";
    return out;
}

// The document of the shape and size, generated once per program (sizes above 4 MB
// share one slot per shape, as do those below).
inline const std::string& Input(Shape shape, size_t bytes) {
    static std::string cache[4][2];
    std::string& slot = cache[shape][bytes > (4u << 20) ? 1 : 0];
    if (slot.empty()) slot = Generate(shape, bytes);
    return slot;
}

}  // namespace bench

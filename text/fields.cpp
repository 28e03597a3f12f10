#include "text/fields.h"

#include "text/number_text.h"

namespace quorin {

Problem problemFromFields(const FieldTexts& f, Source source, const PointList& points)
{
    auto param = [&](int k) { return leadingNumber(f.params[static_cast<std::size_t>(k - 1)]); };
    Problem p;
    p.grid = Grid{leadingNumber(f.xmin), leadingNumber(f.xmax), leadingNumber(f.points)};
    p.mass = leadingNumber(f.mass);
    switch (source) {
    case Source::Morse:
        p.potential = Morse{param(1), param(2), param(3)};
        break;
    case Source::DoubleWell:
        p.potential = DoubleWell{{param(1), param(2), param(3), param(4), param(5), param(6)}};
        break;
    case Source::ReadFile:
    case Source::ReadClipboard:
        p.potential = toCurve(points);
        break;
    case Source::Cos:
        p.potential = CosSeries{{param(1), param(2), param(3), param(4), param(5), param(6), param(7)}};
        break;
    case Source::SquareWell:
        p.potential = SquareWell{param(1), param(2)};
        break;
    }
    return p;
}

} // namespace quorin

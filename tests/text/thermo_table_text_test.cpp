// The thermo table's range fields with their exact messages, and its three texts: the cells as
// the window shows them, Copy's tab-separated lines and the full-precision CSV.
#include "text/thermo_table_text.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "text/messages.h"

namespace quorin {
namespace {

TEST(ThermoRangeFields, BadRangesNameTheField)
{
    const struct Case {
        ThermoRangeTexts texts;
        const char* message;
    } cases[] = {
        {{"", "1000", "100"}, kThermoFromText},
        {{"warm", "1000", "100"}, kThermoFromText},
        {{"100K", "1000", "100"}, kThermoFromText},
        {{"0", "1000", "100"}, kThermoFromText},
        {{"-50", "1000", "100"}, kThermoFromText},
        {{"1e400", "1e400", "100"}, kThermoFromText},
        {{"100", "", "100"}, kThermoToText},
        {{"100", "0", "100"}, kThermoToText},
        {{"100", "-1000", "100"}, kThermoToText},
        {{"100", "1000", "0"}, kThermoStepText},
        {{"100", "1000", "-100"}, kThermoStepText},
        {{"100", "1000", "ten"}, kThermoStepText},
        {{"1000", "100", "100"}, kThermoFromAboveToText},
        {{"1", "10001", "1"}, kThermoTooManyRowsText},
        {{"100", "1000", "1e-300"}, kThermoTooManyRowsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.from + " / " + c.texts.to + " / " + c.texts.step);
        const auto r = readTemperatureRange(c.texts);
        ASSERT_TRUE(std::holds_alternative<const char*>(r));
        EXPECT_STREQ(std::get<const char*>(r), c.message);
    }

    // The accepted side: blanks around a number, one row, exactly 10000 rows.
    const struct Good {
        ThermoRangeTexts texts;
        std::size_t rows;
    } good[] = {
        {{}, 10}, {{" 100 ", "1000 ", " 100"}, 10}, {{"298.15", "298.15", "1"}, 1}, {{"1", "10000", "1"}, 10000},
    };
    for (const Good& c : good) {
        SCOPED_TRACE(c.texts.from + " / " + c.texts.to + " / " + c.texts.step);
        const auto r = readTemperatureRange(c.texts);
        ASSERT_TRUE(std::holds_alternative<std::vector<double>>(r));
        EXPECT_EQ(std::get<std::vector<double>>(r).size(), c.rows);
    }
}

// A row of exactly representable numbers, so every text below is worked out by hand.
ThermoRow sampleRow()
{
    ThermoRow row;
    row.temperature = 298.15;
    row.sum = ThermoValues{1.5, 12.25, 4.125, 0.5, 0.0625};
    row.minusGOverT = 10.5;
    row.harmonic = ThermoValues{2, 20.5, 8, 1.25, 0};
    return row;
}

TEST(ThermoTableText, CellsCopyAndCsv)
{
    ThermoRow row = sampleRow();
    EXPECT_EQ(thermoRowTexts(row, false),
              (std::vector<std::string>{"298.15", "1.50000", "12.250", "4.125", "0.500", "10.500", "0.06250", "2.00000",
                                        "20.500", "8.000", "1.250"}));

    // The free rotor's columns follow; a model without a value leaves its cells empty.
    row.rotor = ThermoValues{3, 30, 4.15, 1.5, 0};
    row.harmonic.reset();
    const std::vector<std::string> texts = thermoRowTexts(row, true);
    ASSERT_EQ(texts.size(), thermoTableHeadings(true).size());
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 7, texts.end()),
              (std::vector<std::string>{"", "", "", "", "3.00000", "30.000", "4.150", "1.500"}));

    EXPECT_EQ(thermoTableTsv(std::vector<ThermoRow>{sampleRow()}, false),
              "T (K)\tQ\tS (J/mol K)\tCp (J/mol K)\tH-H(0) (kJ/mol)\t-(G-H(0))/T (J/mol K)\tLast in sum\t"
              "HO Q\tHO S (J/mol K)\tHO Cp (J/mol K)\tHO H-H(0) (kJ/mol)\t\r\n"
              "298.15\t1.50000\t12.250\t4.125\t0.500\t10.500\t0.06250\t2.00000\t20.500\t8.000\t1.250\t\r\n");

    // Full precision: 0.1 + 0.2 is written as the double it is, not as 0.3.
    row = sampleRow();
    row.sum.S = 0.1 + 0.2;
    EXPECT_EQ(thermoTableCsv(std::vector<ThermoRow>{row, row}, true),
              "T_K,Q,S,Cp,H_minus_H0,minus_G_minus_H0_over_T,last_in_sum,ho_Q,ho_S,ho_Cp,ho_H_minus_H0,"
              "fr_Q,fr_S,fr_Cp,fr_H_minus_H0\n"
              "298.15,1.5,0.30000000000000004,4.125,0.5,10.5,0.0625,2,20.5,8,1.25,,,,\n"
              "298.15,1.5,0.30000000000000004,4.125,0.5,10.5,0.0625,2,20.5,8,1.25,,,,\n");
}

} // namespace
} // namespace quorin

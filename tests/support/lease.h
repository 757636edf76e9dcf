#pragma once
// A lease in five rounds, as Word bodies (the inner XML of w:body): the
// rent, the term and the notice change from round to round, and the last
// round adds an insurance clause.

#include <string>
#include <vector>

#include "support/docx.h"

namespace vantorel::test {

inline std::vector<std::string> lease_rounds() {
    const std::string rent[] = {"100", "120", "120", "110", "110"};
    const std::string term[] = {"one year", "one year", "two years", "two years", "two years"};
    const std::string notice[] = {"one month", "one month", "one month", "two months", "two months"};
    std::vector<std::string> bodies;
    for (int v = 0; v < 5; ++v) {
        std::string body = heading("Lease of the shop at 4 Mill Lane") +
                           p("1. Rent. The rent is " + rent[v] + " pounds a month, paid in advance.") +
                           p("2. Term. The lease runs for " + term[v] + " from the start date.") +
                           p("3. Notice. Either party may end it with " + notice[v] + "'s notice in writing.");
        if (v == 4) body += p("4. Insurance. The tenant insures the contents of the shop.");
        bodies.push_back(std::move(body));
    }
    return bodies;
}

}  // namespace vantorel::test

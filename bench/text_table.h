// A plain-text table for the benchmark's reports: a first column of measures
// (left-aligned), then one right-aligned column per heading.
#pragma once

#include <string>
#include <vector>

namespace kelvara::bench {

class Table {
  public:
    explicit Table(std::vector<std::string> headings);
    void row(std::string measure, std::vector<std::string> cells);
    void gap();  // an empty line
    std::string str() const;

  private:
    struct Row {
        std::string measure;
        std::vector<std::string> cells;
    };
    std::vector<std::string> headings_;
    std::vector<Row> rows_;
};

}  // namespace kelvara::bench

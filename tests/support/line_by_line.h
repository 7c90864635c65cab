// The reading of a coordinate file's nodes a line at a time, node by node: what the readings
// in blocks are checked against, by the tests and the fuzzer alike.
#pragma once

#include <vector>

#include "construct/coordfile.h"

// Sums the nodes of the open coordinate file read line by line; `values` gets every node's
// numbers in order.
inline NodeSums LineByLine(bool is3D, Comments comments, std::vector<double>* values = nullptr) {
  NodeSums sums;
  LineBuffer line;
  while (NextDataLine(line, comments)) {
    ++sums.count;
    double x = 0, y = 0, z = 0;
    ReadNode(line, is3D, &x, &y, &z);
    sums.x += x;
    sums.y += y;
    sums.z += z;
    if (values != nullptr) values->insert(values->end(), {x, y, z});
  }
  return sums;
}

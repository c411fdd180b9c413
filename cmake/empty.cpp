// Placeholder so that an area without sources still makes a library.
namespace kolvaren_empty_area {}

-- XML documents, nodes and collections of nodes, over the device file
-- \core.xml: <list kind='news' live='TRUE'><item id='1'>first</item><leaf/><item id='2'/></list>
local root = XmlDocument_Create(URL("\\core.xml"))

return {
  {"the root and its children by name and in order", function()
    expect_equal(root:IsValid(), true, "root")
    expect_equal(root.Name, "list", "root name")
    local first = root:GetChild("item")
    expect_equal(first:GetValue(), "first", "first item's text")
    local leaf = first:GetNextSibling()
    expect_equal(leaf.Name, "leaf", "next sibling")
    expect_equal(first:GetNextSibling("item"):GetAttributeAsString("id"):GetValue(), "2", "next item")
  end},
  {"what is not there is an invalid node or an unset text", function()
    local leaf = root:GetChild("leaf")
    expect_equal(leaf:GetChild():IsValid(), false, "child of a leaf")
    expect_equal(leaf:GetChild("x"):IsValid(), false, "named child of a leaf")
    expect_equal(root:GetNextSibling():IsValid(), false, "sibling of the root")
    expect_equal(leaf.Value, "", "text of a leaf")
    local missing = root:GetAttributeAsString("absent")
    expect_equal(missing:HasValue(), false, "missing attribute")
    expect_equal(missing:GetValue(), "", "its text")
    expect_equal(root:GetAttributeAsString("kind"):HasValue(), true, "present attribute")
    expect_equal(XmlDocument_Create(URL("\\absent.xml")):IsValid(), false, "absent file")
  end},
  {"a boolean attribute is an object scripts hand on", function()
    expect_equal(swig_type(root:GetAttributeAsBool("live")), "zentrix::optional<bool > *", "present")
    expect_equal(swig_type(root:GetAttributeAsBool("absent")), "zentrix::optional<bool > *", "absent")
  end},
  {"a node taken from a collection outlives the collection's script object", function()
    local nodes = SimpleCollectionXmlNode()
    nodes:AddItem(root:GetChild("item"))
    local item = nodes:GetItem(0)
    nodes = nil
    collectgarbage()
    collectgarbage()
    expect_equal(item:GetValue(), "first", "text of the kept node")
  end},
  {"overloads refuse other counts", function()
    expect_error("No matching function for overloaded 'XmlNode_GetChild'", root.GetChild, root, "a", "b")
    expect_error("No matching function for overloaded 'XmlNode_GetNextSibling'", root.GetNextSibling, root, 1, 2)
  end},
  {"a document read into a table", function()
    local t = {}
    expect_equal(select("#", XmlDocument_ToLuaTable(URL("\\core.xml"), t)), 0, "results")
    expect_equal(next(t) ~= nil, true, "the table is filled")
  end},
  {"a collection scripts fill with nodes", function()
    local nodes = SimpleCollectionXmlNode()
    expect_equal(nodes:GetCount(), 0, "new")
    nodes:AddItem(root:GetChild("item"))
    nodes:AddItem(root)
    expect_equal(nodes:GetCount(), 2, "after two")
    expect_equal(nodes:GetItem(1).Name, "list", "second item")
    expect_equal(nodes:GetItem(0):GetValue(), "first", "first item")
  end},
  {"a generator serves the nodes of its collection", function()
    local nodes = SimpleCollectionXmlNode()
    nodes:AddItem(root:GetChild("item"))
    nodes:AddItem(root:GetChild("leaf"))
    local generator = LibraryGeneratorXmlNode(nodes, nil, "", -1)
    expect_equal(generator:GetData(1).Name, "leaf", "second element")
    expect_equal(generator.Collection:GetCount(), 2, "bound collection")
    expect_error("Invalid argument 2", generator.GetDataForItem, generator, nil)
  end},
  {"a collection carries its five events under their own names", function()
    local nodes = SimpleCollectionXmlNode()
    for _, event in ipairs({"ItemsAdded", "ItemsRemoved", "ItemsReplaced", "ItemsMoved", "CollectionReset"}) do
      expect_equal(type(nodes[event]), "userdata", event)
      expect_equal(nodes["On" .. event], nil, "On" .. event)
    end
  end},
}

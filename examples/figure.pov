#include "colors.inc" 
#include "shapes.inc" 
#include "shapes2.inc" 
#include "shapesq.inc" 
#include "textures.inc" 

camera 						/*--- Scene Viewpoint ---*/ 
  { 
   location < 3.000000 3.500000 -10.500000 > 
   look_at  < 0.000000 0.500000 0.000000 > 
   up       < 0.0 1.0 0.0 > 
   right    < 1.333333 0.0 0.0 > 
  } 

object 						/*--- Light Source ---*/ 
  {                              
   light_source { < -6.000000 12.000000 -12.000000 > color White } 
  }                              

#declare Figure = 

  object      
    {         
     union       
       {      
	intersection 
	  {          
	   Cube      
	   scale     < 1.600000 0.200000 1.600000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 0.000000 -2.200000 0.000000 > 
	  }            

	intersection 
	  {          
	   Cone_Y    
	   scale     < 1.200000 1.800000 1.200000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 0.000000 -0.200000 0.000000 > 
	  }          

	sphere 
	  { < 0.000000 2.000000 0.000000 > 0.650000 }

	intersection 
	  {          
	   Cone_Y    
	   scale     < 0.550000 0.475000 0.550000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 0.000000 2.925000 0.000000 > 
	  }          

       } 
    }    

composite 
  {       
   object 
     {    
      Figure  
        scale     < 1.000000 1.000000 1.000000 > 
        rotate    < 0.000000 0.000000 0.000000 > 
        translate < 0.000000 0.000000 0.000000 > 
        texture { color White } 
     }   
   }     

